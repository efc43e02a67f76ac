#include "host/host.h"

#include <QApplication>
#include <QIcon>
#include <utility>

#include "core/app/commands.h"
#include "core/db/backups.h"
#include "core/store/store.h"
#include "host/data_folder.h"
#include "host/main_window.h"

namespace quelvo::host {

Host::Host(QString dataFolderOverride, UpdateSettings updateSettings, QString testPrintPdf)
    : dataFolder_(resolveDataFolder(dataFolderOverride)),
      testPrintPdf_(std::move(testPrintPdf)),
      platform_(std::move(updateSettings)) {
  services_.clock = &clock_;
  services_.platform = &platform_;
  table_ = app::buildCommandTable(services_);
}

Host::~Host() {
  if (window_) services_.pages.erase(&window_->session());
}

void Host::start() {
  // The folder comes first because the window's web profile keeps its storage in it.
  createDataFolder(dataFolder_);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/web/icon.svg")));
  window_ = std::make_unique<MainWindow>(*table_, dataFolder_, testPrintPdf_);
  services_.pages.insert(&window_->session());
  platform_.setDialogParent(window_.get());
  openDatabase();
  window_->show();
  window_->activateWindow();
}

void Host::openDatabase() {
  db_ = LocalDb::open(dataFolder_.toStdU16String());
  dailyBackup(*db_, clock_);  // its outcome is not the start-up's concern
  services_.db = db_.get();
}

}  // namespace quelvo::host
