/*
 * Reads, writes and deletes one Secret Service item through libsecret's blocking calls. An
 * operation first gets the default collection, then lets find_item search it, which yields no
 * item, one item, or a failure when several match or the one is locked. Reading and deleting go
 * through existing_item, which turns "no item" into a failure marked `missing`, while set_text
 * takes it as the cue to create one. An entry holds just its id, so each operation looks
 * everything up afresh. GLib and libsecret results sit in unique_ptrs whose deleters match the way
 * each type is released.
 */
#include "shared-signin/src/record/keyring.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace tamvo::signin {
namespace {

// Part of the search: with another value here, items stored under the present one would no longer
// be found.
constexpr const char* kTarget = "default";
// Written to new items but not searched by, so items from programs that set another application,
// or none, still match.
constexpr const char* kApplication = "tamvo-signin";
// Appears in the label of new items alone and plays no part in finding them.
constexpr const char* kVersionTag = "tamvo-signin v0.1.0";

// Items written by other programs carry other xdg:schema values (or none); the name must
// not take part in the search.
const SecretSchema kSchema = {"org.freedesktop.Secret.Generic",
                              SECRET_SCHEMA_DONT_MATCH_NAME,
                              {
                                  {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                              },
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

// unique_ptr does not call its deleter for null, so g_object_unref gets a real object each time.
struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct HashTableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;

// Frees the list's nodes and also drops one reference on each item, so an item that must outlive
// the list needs a reference of its own.
struct ItemListFree {
  void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

// A SecretValue is reference-counted but is not a GObject, so GObjectUnref would not do for it.
struct SecretValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Builds a failure with `missing` false, which delete_shared_record does not take for success.
KeyringError failure(std::string text) { return KeyringError{false, std::move(text)}; }

// Takes ownership of `raw` and frees it, so the caller must not use it afterwards. A null error
// gives just `what`; otherwise the text reads "what: message".
std::string error_text(GError* raw, const char* what) {
  GErrorPtr error(raw);
  if (!error || error->message == nullptr) return what;
  return std::string(what) + ": " + error->message;
}

// The three attributes that every program sharing the sign-in searches by.
HashTablePtr search_attributes(const KeyringId& id) {
  // The table frees its keys and values with g_free, so each must be a g_strdup copy. Inserting a
  // literal or a c_str() directly would make it free memory it does not own.
  HashTablePtr attrs(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  g_hash_table_insert(attrs.get(), g_strdup("service"), g_strdup(id.service.c_str()));
  g_hash_table_insert(attrs.get(), g_strdup("username"), g_strdup(id.account.c_str()));
  g_hash_table_insert(attrs.get(), g_strdup("target"), g_strdup(kTarget));
  return attrs;
}

// The default collection, or nullptr when the service has none. Unlocking is never asked
// for: with no one to answer the prompt a sync call could wait forever.
Result<GObjectPtr<SecretCollection>, KeyringError> default_collection() {
  GError* raw = nullptr;
  GObjectPtr<SecretService> service(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
  if (!service) return fail_with(failure(error_text(raw, "cannot reach the Secret Service")));
  GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
  // A null collection without an error means that no default is set, so the test is on the error
  // and not on the pointer.
  if (raw != nullptr) return fail_with(failure(error_text(raw, "cannot open the default keyring")));
  if (collection && secret_collection_get_locked(collection.get())) {
    return fail_with(failure("the default keyring is locked"));
  }
  return collection;
}

// The one matching item of the default collection: nullptr when there is none.
Result<GObjectPtr<SecretItem>, KeyringError> find_item(const KeyringId& id,
                                                       SecretCollection* collection) {
  // With no collection there can be no match. get_text and remove then report `missing`; set_text
  // has refused this case before it gets here.
  if (collection == nullptr) return GObjectPtr<SecretItem>();
  GError* raw = nullptr;
  HashTablePtr attrs = search_attributes(id);
  // SECRET_SEARCH_ALL returns every match, so that two items are seen as a failure; locked
  // items come back too and are refused below rather than unlocked.
  ItemListPtr items(secret_collection_search_sync(collection, &kSchema, attrs.get(),
                                                  SECRET_SEARCH_ALL, nullptr, &raw));
  // An empty result is a null list as well, so the error alone tells a failed search from one
  // without matches.
  if (raw != nullptr) return fail_with(failure(error_text(raw, "cannot search the keyring")));
  if (!items) return GObjectPtr<SecretItem>();
  // Neither item is picked: reading, writing and deleting all fail until one match is left.
  if (items->next != nullptr) return fail_with(failure("more than one matching keyring item"));
  auto* item = static_cast<SecretItem*>(items->data);
  if (secret_item_get_locked(item)) return fail_with(failure("the keyring item is locked"));
  // Takes a second reference, because `items` drops its own when this function returns.
  return GObjectPtr<SecretItem>(static_cast<SecretItem*>(g_object_ref(item)));
}

// The one matching item; its absence is the failure marked `missing`.
Result<GObjectPtr<SecretItem>, KeyringError> existing_item(const KeyringId& id) {
  auto collection = default_collection();
  if (!collection) return fail_with(std::move(collection).error());
  auto item = find_item(id, collection->get());
  // Tells two cases apart: a Result that holds a null pointer becomes `missing`, while a failed
  // Result is handed on unchanged by the return below.
  if (item && !*item) return fail_with(KeyringError{true, "no matching keyring item"});
  return item;
}

}  // namespace

KeyringId default_keyring_id() { return KeyringId{"net.tamvo.desktop.signin", "shared"}; }

Result<KeyringEntry> open_keyring_entry(const KeyringId& id) {
  // The KeyringEntry constructor does not check this itself, so entries should be made through
  // this function.
  if (id.service.empty() || id.account.empty()) return fail("empty keyring service or account");
  return KeyringEntry(id);
}

Result<std::string, KeyringError> KeyringEntry::get_text() const {
  auto item = existing_item(id_);
  if (!item) return fail_with(std::move(item).error());
  GError* raw = nullptr;
  // The search did not ask for secrets to be loaded, and secret_item_get_secret hands out just
  // what has been loaded, so this step must come first.
  if (!secret_item_load_secret_sync(item->get(), nullptr, &raw)) {
    return fail_with(failure(error_text(raw, "cannot read the keyring item")));
  }
  SecretValuePtr value(secret_item_get_secret(item->get()));
  if (!value) return fail_with(failure("the keyring item has no secret"));
  // Null when libsecret does not take the value for text. The pointer belongs to `value`, so the
  // text is copied before that is released.
  const gchar* text = secret_value_get_text(value.get());
  if (text == nullptr) return fail_with(failure("the keyring secret is not UTF-8 text"));
  return std::string(text);
}

Status KeyringEntry::set_text(const std::string& text) const {
  auto collection = default_collection();
  if (!collection) return fail(std::move(collection).error().text);
  // Unlike a read, a write cannot treat this as "no item": creating one needs a collection.
  if (!*collection) return fail("the Secret Service has no default keyring");
  auto item = find_item(id_, collection->get());
  if (!item) return fail(std::move(item).error().text);
  SecretValuePtr value(
      secret_value_new(text.c_str(), static_cast<gssize>(text.size()), "text/plain"));
  GError* raw = nullptr;
  // Replaces the secret and leaves the label and attributes as they are, so an item made by
  // another program keeps its own.
  if (*item) {
    if (!secret_item_set_secret_sync(item->get(), value.get(), nullptr, &raw)) {
      return fail(error_text(raw, "cannot write the keyring item"));
    }
    return {};
  }
  HashTablePtr attrs = search_attributes(id_);
  g_hash_table_insert(attrs.get(), g_strdup("application"), g_strdup(kApplication));
  const std::string label =
      id_.account + "@" + id_.service + ":" + kTarget + " (" + kVersionTag + ")";
  GObjectPtr<SecretItem> created(secret_item_create_sync(collection->get(), &kSchema, attrs.get(),
                                                         label.c_str(), value.get(),
                                                         SECRET_ITEM_CREATE_NONE, nullptr, &raw));
  if (!created) return fail(error_text(raw, "cannot create the keyring item"));
  return {};
}

Result<void, KeyringError> KeyringEntry::remove() const {
  auto item = existing_item(id_);
  if (!item) return fail_with(std::move(item).error());
  GError* raw = nullptr;
  if (!secret_item_delete_sync(item->get(), nullptr, &raw)) {
    return fail_with(failure(error_text(raw, "cannot delete the keyring item")));
  }
  return {};
}

// The text is stored as given; nothing here checks that it is a valid record.
Status store_shared_record(const KeyringId& id, const std::string& json_text) {
  auto entry = open_keyring_entry(id);
  if (!entry) return fail(entry.error());
  return entry->set_text(json_text);
}

Status delete_shared_record(const KeyringId& id) {
  auto entry = open_keyring_entry(id);
  if (!entry) return fail(entry.error());
  auto removed = entry->remove();
  // A second delete in a row therefore succeeds, and so does one where no default collection
  // exists. Other failures keep their text.
  if (!removed && !removed.error().missing) return fail(removed.error().text);
  return {};
}

}  // namespace tamvo::signin
