// Linux backend of the window interface: a GTK 3 window holding a WebKitGTK web view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "origin.h"
#include "platform/window.h"

namespace moodhurl::platform {

namespace {

bool g_gtk_ready = false;

class GtkWebKitWindow final : public Window {
 public:
  GtkWebKitWindow(GtkWidget* window, WebKitWebView* view) : window_(window), view_(view) {
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), nullptr);
  }

  ~GtkWebKitWindow() override {
    if (window_) {
      GtkWidget* window = window_;
      gtk_widget_destroy(window);  // on_destroy clears window_
    }
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

  void set_size(int width, int height, SizeHint hint) override {
    if (!window_) return;
    GtkWindow* window = GTK_WINDOW(window_);
    GdkGeometry geometry{};
    switch (hint) {
      case SizeHint::None:
        gtk_window_set_resizable(window, TRUE);
        gtk_window_resize(window, width, height);
        break;
      case SizeHint::Fixed:
        gtk_widget_set_size_request(window_, width, height);
        gtk_window_set_resizable(window, FALSE);
        break;
      case SizeHint::Min:
        geometry.min_width = width;
        geometry.min_height = height;
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
        break;
      case SizeHint::Max:
        geometry.max_width = width;
        geometry.max_height = height;
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MAX_SIZE);
        break;
    }
  }

  // The first address navigated to fixes the game's origin; the web view never leaves it.
  void navigate(const std::string& url) override {
    if (origin_.empty()) origin_ = origin_of(url);
    if (view_) webkit_web_view_load_uri(view_, url.c_str());
  }

  void run() override {
    if (window_) gtk_main();
  }

  // The window is shown once the page has started to arrive (its first bytes committed), so the
  // player never sees an empty grey window while the web view starts up; a page that never
  // arrives still shows the window, and the web view's error, after kShowAnywayMs.
  void show_when_loading() {
    gtk_widget_realize(window_);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    show_timer_ = g_timeout_add(kShowAnywayMs, on_show_anyway, this);
  }

 private:
  static constexpr guint kShowAnywayMs = 1500;

  void show() {
    if (show_timer_) g_source_remove(show_timer_);
    show_timer_ = 0;
    if (!window_ || gtk_widget_get_visible(window_)) return;
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) static_cast<GtkWebKitWindow*>(self)->show();
  }

  static gboolean on_show_anyway(gpointer self) {
    auto* me = static_cast<GtkWebKitWindow*>(self);
    me->show_timer_ = 0;  // this source ends with the return below
    me->show();
    return G_SOURCE_REMOVE;
  }

  static void on_destroy(GtkWidget*, gpointer self) {
    auto* me = static_cast<GtkWebKitWindow*>(self);
    if (me->show_timer_) g_source_remove(me->show_timer_);
    me->show_timer_ = 0;
    me->window_ = nullptr;
    me->view_ = nullptr;
    if (gtk_main_level() > 0) gtk_main_quit();
  }

  // Navigations stay on the game's origin, whoever starts them: a link, a page script, a file or
  // address dropped on the window. New windows are never opened.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (uri && on_origin(uri, static_cast<GtkWebKitWindow*>(self)->origin_)) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
      default:
        return FALSE;
    }
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;  // no new web view
  }

  GtkWidget* window_;
  WebKitWebView* view_;
  std::string origin_;  // "scheme://host:port" of the game's page
  guint show_timer_ = 0;  // shows the window should the page not start arriving
};

// Keyboard focus goes into the web view whenever the window becomes active.
void on_active_changed(GObject* window, GParamSpec*, gpointer view) {
  if (gtk_window_is_active(GTK_WINDOW(window))) gtk_widget_grab_focus(GTK_WIDGET(view));
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  return TRUE;  // no default context menu
}

// --- Files dropped on the window ----------------------------------------------------------------
// WebKitGTK gives a page no dropped files (its data transfer of a drop from outside has none), and
// left to itself opens a dropped file in place of the game. So the window takes every drag itself,
// before the web view sees it: a drop of files offers the first one to the page, as the drop event
// the page would have had, when it is a picture (by name and content) of at most kMaxDroppedFile
// bytes; anything else is refused. The file is read into memory only and nothing is written.

constexpr goffset kMaxDroppedFile = 64 * 1024 * 1024;

GtkTargetList* file_targets() {
  static GtkTargetList* list = [] {
    GtkTargetList* l = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(l, 0);
    return l;
  }();
  return list;
}

// Runs in the page: the bytes become a File in a drop event on the window, which the page handles
// as it handles any dropped file.
constexpr char kOfferFile[] =
    "const raw = atob(bytes);"
    "const data = new Uint8Array(raw.length);"
    "for (let i = 0; i < raw.length; i++) data[i] = raw.charCodeAt(i);"
    "const dt = new DataTransfer();"
    "dt.items.add(new File([data], name, { type }));"
    "window.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, cancelable: true }));";

void file_loaded(GObject* source, GAsyncResult* result, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  gchar* contents = nullptr;
  gsize length = 0;
  if (g_file_load_contents_finish(G_FILE(source), result, &contents, &length, nullptr, nullptr)) {
    GFileInfo* info = static_cast<GFileInfo*>(g_object_get_data(source, "mh-info"));
    gchar* mime = g_content_type_get_mime_type(g_file_info_get_content_type(info));
    gchar* bytes = g_base64_encode(reinterpret_cast<const guchar*>(contents), length);
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert(&args, "bytes", "s", bytes);
    g_variant_dict_insert(&args, "name", "s", g_file_info_get_display_name(info));
    g_variant_dict_insert(&args, "type", "s", mime ? mime : "");
    webkit_web_view_call_async_javascript_function(view, kOfferFile, -1, g_variant_dict_end(&args),
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
    g_free(bytes);
    g_free(mime);
    g_free(contents);
  }
  g_object_unref(view);
}

void offer_file(WebKitWebView* view, const gchar* uri) {
  GFile* file = g_file_new_for_uri(uri);
  GFileInfo* info = g_file_is_native(file)
                        ? g_file_query_info(file,
                                            G_FILE_ATTRIBUTE_STANDARD_TYPE
                                            "," G_FILE_ATTRIBUTE_STANDARD_SIZE
                                            "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
                                            "," G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME,
                                            G_FILE_QUERY_INFO_NONE, nullptr, nullptr)
                        : nullptr;
  gchar* mime = info && g_file_info_get_content_type(info)
                    ? g_content_type_get_mime_type(g_file_info_get_content_type(info))
                    : nullptr;
  const bool picture = info && g_file_info_get_file_type(info) == G_FILE_TYPE_REGULAR &&
                       g_file_info_get_size(info) <= kMaxDroppedFile && mime &&
                       g_str_has_prefix(mime, "image/");
  if (picture) {
    g_object_set_data_full(G_OBJECT(file), "mh-info", g_object_ref(info), g_object_unref);
    g_file_load_contents_async(file, nullptr, file_loaded, g_object_ref(view));
  }
  g_free(mime);
  if (info) g_object_unref(info);
  g_object_unref(file);
}

gboolean on_drag_motion(GtkWidget* view, GdkDragContext* context, gint, gint, guint time,
                        gpointer) {
  const bool files = gtk_drag_dest_find_target(view, context, file_targets()) != GDK_NONE;
  gdk_drag_status(context, files ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), time);
  return TRUE;  // the web view never sees the drag
}

gboolean on_drag_drop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer) {
  const GdkAtom target = gtk_drag_dest_find_target(view, context, file_targets());
  if (target == GDK_NONE)
    gtk_drag_finish(context, FALSE, FALSE, time);
  else
    gtk_drag_get_data(view, context, target, time);
  return TRUE;
}

void on_drag_leave(GtkWidget* view, GdkDragContext*, guint, gpointer) {
  g_signal_stop_emission_by_name(view, "drag-leave");
}

void on_drag_data_received(GtkWidget* view, GdkDragContext* context, gint, gint,
                           GtkSelectionData* data, guint, guint time, gpointer) {
  g_signal_stop_emission_by_name(view, "drag-data-received");
  gchar** uris = gtk_selection_data_get_uris(data);
  const bool got = uris && uris[0];
  gtk_drag_finish(context, got, FALSE, time);
  if (got) offer_file(WEBKIT_WEB_VIEW(view), uris[0]);
  g_strfreev(uris);
}

}  // namespace

void init_main_thread() {
  // WebKitGTK's DMA-BUF renderer shows a blank window on many X servers and drivers (Xvfb among
  // them); the shared-memory path works everywhere. A value set by the user wins.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  // The application id names the window's class (X11) and app id (Wayland), so the desktop
  // matches the running game to its installed entry and icon.
  g_set_prgname(MH_APP_ID);
  g_gtk_ready = gtk_init_check(nullptr, nullptr);
  if (!g_gtk_ready) {
    std::fprintf(stderr, "Moodhurl: cannot open the display\n");
    std::exit(1);
  }
  g_set_application_name("Moodhurl");
  gtk_window_set_default_icon_name(MH_APP_ID);
}

std::unique_ptr<Window> create_window(const WindowSettings& settings) {
  // The web view's profile (local storage among it) lives in the data folder.
  const std::string base = settings.data_dir + "/WebKit";
  const std::string cache = base + "/Cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  // The page is the game's own: its sounds may start without a click first.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "website-policies", policies, nullptr));
  g_object_unref(policies);
  g_object_unref(context);
  if (!view) return nullptr;

  WebKitSettings* web = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(web, settings.debug);
  webkit_settings_set_media_playback_requires_user_gesture(web, FALSE);
  if (!settings.debug) g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), nullptr);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), settings.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), settings.width, settings.height);
  if (settings.centre) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  if (settings.auto_focus) {
    g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active_changed), view);
  }

  auto result = std::make_unique<GtkWebKitWindow>(window, view);
  result->show_when_loading();
  if (settings.auto_focus) gtk_widget_grab_focus(GTK_WIDGET(view));
  return result;
}

void fail(const std::string& message) {
  std::fprintf(stderr, "Moodhurl: %s\n", message.c_str());
  if (!g_gtk_ready) return;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Moodhurl");
  // GTK 3 no longer draws the message type's icon by itself; the error icon is put in by hand.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
  gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), icon);
  gtk_widget_show(icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace moodhurl::platform
