// Adding a script that runs in the top frame at document start, in the page's world or in a
// named isolated one.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace tamvo::shell::detail {

inline void add_top_frame_script(WebKitUserContentManager* ucm, std::string_view source,
                                 const char* world = nullptr) {
  if (source.empty()) return;
  const std::string text(source);
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
}

}  // namespace tamvo::shell::detail
