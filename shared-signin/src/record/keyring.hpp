// The keyring entry that holds the shared record: one freedesktop Secret Service item in the
// default collection, found by the attributes service, username and target "default".
#pragma once

#include <string>
#include <utility>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::signin {

struct KeyringId {
  std::string service;
  std::string account;
};

// service "net.tamvo.desktop.signin", account "shared".
KeyringId default_keyring_id();

// A keyring failure; `missing` tells an entry that does not exist apart from every other
// failure (no service on the bus, a locked collection, several matching items, …).
struct KeyringError {
  bool missing = false;
  std::string text;
};

// A handle on one entry, used for one operation. Opening only names the entry; the Secret
// Service is reached by the operations. No operation ever waits for an unlock prompt: a
// locked collection or item is a failure.
class KeyringEntry {
 public:
  explicit KeyringEntry(KeyringId id) : id_(std::move(id)) {}

  // The secret text of the one matching item.
  Result<std::string, KeyringError> get_text() const;
  // Replaces the secret of the matching item, whoever wrote it; creates an item in the
  // default collection (content type text/plain) when there is none.
  Status set_text(const std::string& text) const;
  // Deletes the matching item; a missing one is reported with `missing`.
  Result<void, KeyringError> remove() const;

 private:
  KeyringId id_;
};

Result<KeyringEntry> open_keyring_entry(const KeyringId& id);

// Stores the record's JSON text (from shared_record_to_json) in the entry.
Status store_shared_record(const KeyringId& id, const std::string& json_text);
// Deletes the entry; a missing entry is success.
Status delete_shared_record(const KeyringId& id);

}  // namespace tamvo::signin
