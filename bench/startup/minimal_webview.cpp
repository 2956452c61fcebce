// The baseline of the start-up benchmark: the least a GTK + WebKitGTK program does to show
// one page in a maximized window. Test builds' certificate handling is copied so that it
// loads the same stand-in page.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  if (const char* host_cert = std::getenv("BENCH_HOST_CERT")) {
    GTlsCertificate* cert = g_tls_certificate_new_from_file(host_cert, nullptr);
    if (cert) {
      for (const char* host : {"app.tamvo.localhost", "www.tamvo.localhost"})
        webkit_web_context_allow_tls_certificate_for_host(context, cert, host);
      g_object_unref(cert);
    }
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_maximize(GTK_WINDOW(window));
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
