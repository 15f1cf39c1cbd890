#pragma once
// The tray icon's menu and the actions behind its entries.

#include <memory>
#include <string>

#include "shell/app.hpp"

namespace desktop {

void showMainWindow(shell::Window& window);
void startNewAnalysis(shell::Window& window, const std::string& baseUrl);
void openServiceInBrowser(shell::Application& app, const std::string& baseUrl);
void openApiDocsInBrowser(shell::Application& app, const std::string& baseUrl);
void quitApplication(shell::Application& app);

// Declares the tray icon with its image, tooltip and five entries. Only records: nothing
// reaches Windows before the run call.
std::shared_ptr<shell::TrayIcon> setUpTray(const std::shared_ptr<shell::Application>& app,
                                           const std::shared_ptr<shell::Window>& window,
                                           const std::string& baseUrl);

}  // namespace desktop
