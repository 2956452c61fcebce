// Handing work to the main loop. `fn` is a callable that the loop owns from then on: it runs
// once and is destroyed afterwards, or destroyed unrun when the loop is gone first.
#pragma once

#include <glib.h>

#include <utility>

namespace tamvo::shell::detail {

template <class F>
gboolean run_boxed(gpointer data) {
  (*static_cast<F*>(data))();
  return G_SOURCE_REMOVE;
}

template <class F>
void delete_boxed(gpointer data) {
  delete static_cast<F*>(data);
}

// Runs `fn` on the thread that owns `context`: at once when called there, posted otherwise.
template <class F>
void invoke_on(GMainContext* context, F fn) {
  g_main_context_invoke_full(context, G_PRIORITY_DEFAULT, &run_boxed<F>, new F(std::move(fn)),
                             &delete_boxed<F>);
}

// Runs `fn` when the loop of `context` next turns, ahead of ordinary work. Never at once: it
// waits for a loop that has not started yet.
template <class F>
void post_idle(GMainContext* context, F fn) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_HIGH);
  g_source_set_callback(source, &run_boxed<F>, new F(std::move(fn)), &delete_boxed<F>);
  g_source_attach(source, context);
  g_source_unref(source);
}

}  // namespace tamvo::shell::detail
