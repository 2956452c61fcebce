// The baseline: a minimal WebKitGTK program answering the benchmark page's calls with a raw
// script message handler (round trip) and a raw own-scheme POST (payload).
// Usage: bench_ipc_raw [PAGE_FILE [QUERY]]: another page of the same kind (default: page.html
// with query "raw"), loaded on the web host; it ends by posting "RESULT:<json>" to "raw".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "raw_handlers.hpp"
#include "tamvo/build_settings.hpp"

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  std::ifstream in(argc > 1 ? argv[1] : BENCH_PAGE);
  std::stringstream page;
  page << in.rdbuf();

  std::function<void(const std::string&)> on_result = [](const std::string& result) {
    std::printf("%s\n", result.c_str());
    std::fflush(stdout);
    gtk_main_quit();
  };
  WebKitWebContext* context = webkit_web_context_new();
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  bench::add_raw_handlers(context, ucm, &on_result);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", ucm, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  std::string base =
      "https://" + std::string(tamvo::build::kWebHost) + "/?" + (argc > 2 ? argv[2] : "raw");
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.str().c_str(), base.c_str());
  gtk_main();
  return 0;
}
