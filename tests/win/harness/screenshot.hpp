#pragma once
// Screenshots that a test run keeps: build/<tree>/artefacts/, one BMP each.

#include <string>

namespace harness {

std::wstring artefactPath(const std::wstring& name);
// The whole screen as a 24-bit BMP.
bool saveScreenshot(const std::wstring& path);

}  // namespace harness
