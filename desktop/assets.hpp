#pragma once
// The files compiled into the program (desktop/assets/), as read-only bytes.

#include <span>

namespace assets {

extern const std::span<const unsigned char> loadingPage;  // loading.html, UTF-8, CRLF
extern const std::span<const unsigned char> appImage;     // app.png, 1024 x 1024 RGBA
extern const std::span<const unsigned char> trayImage;    // tray.png, 64 x 64 RGBA

}  // namespace assets
