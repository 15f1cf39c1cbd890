/*
 * Sets where a test run keeps its screenshots and captures the whole screen into an uncompressed
 * 24-bit BMP. saveScreenshot copies the screen into a memory bitmap, reads the pixels back as a
 * bottom-up DIB, and writes the two headers and the rows to the file.
 */
#include "harness/screenshot.hpp"

#include <windows.h>

#include <vector>

#include "harness/process.hpp"

namespace harness {

// The folder is created on every call; when it already exists, CreateDirectoryW fails without
// effect.
std::wstring artefactPath(const std::wstring& name) {
  const std::wstring dir = windowsPath(std::string(VESPERLIN_BINARY_DIR) + "/artefacts");
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir + L"\\" + name;
}

bool saveScreenshot(const std::wstring& path) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  // The bitmap is selected out of the memory DC again before GetDIBits reads it.
  SelectObject(memory, old);

  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  // A positive height makes the rows bottom-up, as BMP files store them by default.
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // DIB rows are padded to a multiple of 4 bytes: for a width of 1001 pixels, 3003 bytes round up
  // to 3004.
  const DWORD stride = ((width * 3 + 3) / 4) * 4;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * height);
  const int lines = GetDIBits(memory, bitmap, 0, height, pixels.data(),
                              reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (lines != height) return false;

  BITMAPFILEHEADER file{};
  // The BMP signature "BM", stored as a little-endian WORD.
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) &&
                  WriteFile(out, &header, sizeof header, &written, nullptr) &&
                  WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
  CloseHandle(out);
  return ok;
}

}  // namespace harness
