/*
 * Declares the tray icon and the actions its menu entries run. setUpTray records the image, the
 * tooltip and a menu whose entries call the free functions above. The entries capture the window
 * strongly and the application weakly, so an entry that fires after the application is gone does
 * nothing.
 */
#include "desktop/tray.hpp"

#include "desktop/assets.hpp"
#include "desktop/settings.hpp"
#include "desktop/urls.hpp"

namespace desktop {

void showMainWindow(shell::Window& window) {
  window.show();
  window.focus();
}

void startNewAnalysis(shell::Window& window, const std::string& baseUrl) {
  // Navigation is requested before show and focus, so a hidden window comes up already headed to
  // the new analysis page.
  window.navigate(newAnalysisUrl(baseUrl));
  window.show();
  window.focus();
}

void openServiceInBrowser(shell::Application& app, const std::string& baseUrl) {
  (void)app.openUrl(baseUrl);
}

void openApiDocsInBrowser(shell::Application& app, const std::string& baseUrl) {
  (void)app.openUrl(apiDocs(baseUrl));
}

void quitApplication(shell::Application& app) { app.quit(); }

std::shared_ptr<shell::TrayIcon> setUpTray(const std::shared_ptr<shell::Application>& app,
                                           const std::shared_ptr<shell::Window>& window,
                                           const std::string& baseUrl) {
  auto icon = app->newTrayIcon();
  icon->setImage(assets::trayImage);
  icon->setTooltip(std::string(displayName));

  // The application owns the tray icon and so its menu: the actions hold it weakly, or the
  // two would keep each other alive.
  const std::weak_ptr<shell::Application> weakApp = app;
  auto menu = std::make_shared<shell::Menu>();
  // The window is captured as a shared_ptr, so the menu keeps it alive for as long as the menu
  // exists.
  menu->add("Ava Tuulevära").onClick([window](const shell::ClickContext&) {
    showMainWindow(*window);
  });
  menu->add("Uus analüüs").onClick([window, baseUrl](const shell::ClickContext&) {
    startNewAnalysis(*window, baseUrl);
  });
  // Each lambda copies baseUrl, so the entries do not depend on the reference passed to setUpTray.
  menu->add("Ava brauseris").onClick([weakApp, baseUrl](const shell::ClickContext&) {
    if (auto app = weakApp.lock()) openServiceInBrowser(*app, baseUrl);
  });
  menu->add("API dokumentatsioon").onClick([weakApp, baseUrl](const shell::ClickContext&) {
    if (auto app = weakApp.lock()) openApiDocsInBrowser(*app, baseUrl);
  });
  menu->addSeparator();
  menu->add("Sulge").onClick([weakApp](const shell::ClickContext&) {
    if (auto app = weakApp.lock()) quitApplication(*app);
  });
  icon->setMenu(menu);
  return icon;
}

}  // namespace desktop
