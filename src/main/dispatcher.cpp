#include "main/dispatcher.hpp"

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>

#include "main/args.hpp"
#include "main/download_slot.hpp"
#include "main/downloads.hpp"
#include "main/page_signals.hpp"
#include "main/speech.hpp"
#include "main/window_commands.hpp"
#include "morvak/catalogue.hpp"
#include "shell/runtime.hpp"
#include "shell/state_registry.hpp"
#include "signin/signin_commands.hpp"

namespace tamvo::app {

namespace {

using shell::CommandCall;
using shell::Json;

// Settles the call's reply with a body's result; copyable, callable from any thread.
using Answer = std::function<void(Result<Json>)>;

enum class Mode { immediate, task };

struct Entry {
  std::string_view name;
  Mode mode;
  // Obtains the parameters in order, runs the body and answers. The first failure answers
  // with its text and skips the rest.
  void (*run)(const CommandCall& call, const Answer& answer);
};

Result<Json> encode(Status status) {
  if (!status) return fail(std::move(status).error());
  return Json(nullptr);
}

template <class T>
Result<Json> encode(Result<T> result) {
  if (!result) return fail(std::move(result).error());
  return Json(std::move(result).value());
}

// The download slot registered under `Slot`; the setup hook registers both before any window
// exists, so a miss means the program was assembled wrongly.
template <class Slot>
Result<Slot*> slot(const CommandCall& call) {
  Slot* found = call.app.state().template try_get<Slot>();
  if (!found)
    return fail("invalid args `slot` for command `" + call.name +
                "`: the download slot is not registered");
  return found;
}

// Evaluates a parameter; on failure answers with its text and leaves the command.
#define TAMVO_PARAM(var, expr) \
  auto var = (expr);           \
  if (!var) return answer(fail(std::move(var).error()))

constexpr std::array<Entry, 23> kCommands{{
    {"tts_available", Mode::immediate,
     [](const CommandCall&, const Answer& answer) { answer(Json(tts_available())); }},
    {"tts_speak", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(text, args::text(c.payload, c.name, "text"));
       TAMVO_PARAM(lang, args::optional_text(c.payload, c.name, "lang"));
       TAMVO_PARAM(rate, args::optional_f32(c.payload, c.name, "rate"));
       answer(encode(tts_speak(*text, *lang, *rate)));
     }},
    {"tts_stop", Mode::immediate,
     [](const CommandCall&, const Answer& answer) {
       tts_stop();
       answer(Json(nullptr));
     }},
    {"tamvo_gate_open", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) { answer(encode(gate_open(c.window))); }},
    {"tamvo_gate_show", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) { answer(encode(gate_show(c.window))); }},
    {"tamvo_app_ready", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) { answer(encode(app_ready(c.window))); }},
    {"tamvo_window_ctl", Mode::task,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(op, args::text(c.payload, c.name, "op"));
       TAMVO_PARAM(width, args::optional_f64(c.payload, c.name, "width"));
       TAMVO_PARAM(height, args::optional_f64(c.payload, c.name, "height"));
       answer(encode(window_ctl(c.window, *op, *width, *height)));
     }},
    {"tamvo_open_window", Mode::task,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(url, args::text(c.payload, c.name, "url"));
       TAMVO_PARAM(width, args::optional_f64(c.payload, c.name, "width"));
       TAMVO_PARAM(height, args::optional_f64(c.payload, c.name, "height"));
       TAMVO_PARAM(label, args::optional_text(c.payload, c.name, "label"));
       TAMVO_PARAM(title, args::optional_text(c.payload, c.name, "title"));
       answer(encode(open_window(c.app, *url, *width, *height, *label, *title)));
     }},
    {"tamvo_open_app_window", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(url, args::text(c.payload, c.name, "url"));
       answer(encode(open_app_window(*url)));
     }},
    {"tamvo_signin_state", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) {
       answer(signin_cmd::signin_state(c.window));
     }},
    {"tamvo_signin_mint", Mode::task,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(access, args::text(c.payload, c.name, "access"));
       signin_cmd::signin_mint(c.window, std::move(access).value(), c.app.runtime(), answer);
     }},
    {"tamvo_signin_share", Mode::task,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(ticket, args::text(c.payload, c.name, "ticket"));
       signin_cmd::signin_share(c.window, std::move(ticket).value(), c.app.runtime(), answer);
     }},
    {"tamvo_signin_forget", Mode::task,
     [](const CommandCall& c, const Answer& answer) {
       signin_cmd::signin_forget(c.app.runtime(), answer);
     }},
    {"tamvo_signin_forget_here", Mode::task,
     [](const CommandCall& c, const Answer& answer) {
       signin_cmd::signin_forget_here(c.window, c.app.runtime(), answer);
     }},
    {"tamvo_update_begin", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(s, slot<UpdateSlot>(c));
       TAMVO_PARAM(filename, args::text(c.payload, c.name, "filename"));
       TAMVO_PARAM(total, args::optional_u64(c.payload, c.name, "total"));
       answer(encode(update_begin(**s, *filename, *total)));
     }},
    {"tamvo_update_chunk", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(s, slot<UpdateSlot>(c));
       TAMVO_PARAM(data, args::text_view(c.payload, c.name, "data"));
       answer(encode(update_chunk(c.app, **s, *data)));
     }},
    {"tamvo_update_install", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(s, slot<UpdateSlot>(c));
       TAMVO_PARAM(signature, args::optional_text(c.payload, c.name, "signature"));
       answer(encode(update_install(c.app, **s, *signature)));
     }},
    {"tamvo_morvak_begin", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(s, slot<CatalogueSlot>(c));
       TAMVO_PARAM(filename, args::text(c.payload, c.name, "filename"));
       TAMVO_PARAM(total, args::optional_u64(c.payload, c.name, "total"));
       answer(encode(morvak_begin(**s, *filename, *total)));
     }},
    {"tamvo_morvak_chunk", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(s, slot<CatalogueSlot>(c));
       TAMVO_PARAM(data, args::text_view(c.payload, c.name, "data"));
       answer(encode(morvak_chunk(**s, *data)));
     }},
    {"tamvo_morvak_cancel", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(s, slot<CatalogueSlot>(c));
       answer(encode(morvak_cancel(**s)));
     }},
    {"tamvo_morvak_install", Mode::task,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(s, slot<CatalogueSlot>(c));
       TAMVO_PARAM(kind, args::optional_text(c.payload, c.name, "kind"));
       TAMVO_PARAM(signature, args::optional_text(c.payload, c.name, "signature"));
       morvak::morvak_install(c.app.runtime(), **s, std::move(kind).value(),
                              std::move(signature).value(), answer);
     }},
    {"tamvo_morvak_installed", Mode::task,
     [](const CommandCall& c, const Answer& answer) {
       morvak::morvak_installed(c.app.runtime(), answer);
     }},
    {"tamvo_morvak_launch", Mode::immediate,
     [](const CommandCall& c, const Answer& answer) {
       TAMVO_PARAM(path, args::text(c.payload, c.name, "path"));
       answer(encode(morvak::morvak_launch(*path)));
     }},
}};

#undef TAMVO_PARAM

const Entry* find_command(std::string_view name) {
  for (const Entry& entry : kCommands)
    if (entry.name == name) return &entry;
  return nullptr;
}

Answer answer_for(const shell::Reply& reply) {
  return [reply](Result<Json> result) { reply.settle(std::move(result)); };
}

// Runs one entry; an exception ends here, with a short rejection and nothing of its text
// (which might carry a caller's argument) passed on.
void run_guarded(const Entry& entry, const CommandCall& call) noexcept {
  try {
    entry.run(call, answer_for(call.reply));
  } catch (...) {
    call.reply.reject(std::string(entry.name) + ": internal error");
  }
}

}  // namespace

bool dispatch_command(CommandCall call) {
  const Entry* entry = find_command(call.name);
  if (!entry) return false;
  if (entry->mode == Mode::immediate) {
    run_guarded(*entry, call);
    return true;
  }
  const shell::Reply reply = call.reply;
  try {
    // The task owns the whole call; nothing keeps or waits for it.
    auto owned = std::make_shared<CommandCall>(std::move(call));
    shell::Runtime& runtime = owned->app.runtime();
    runtime.spawn([owned, entry] { run_guarded(*entry, *owned); });
  } catch (...) {
    reply.reject(std::string(entry->name) + ": could not start");
  }
  return true;
}

}  // namespace tamvo::app
