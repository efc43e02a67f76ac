/*
 * Runs one print job at a time for a web view, either through the print dialog or into a PDF for
 * tests. A request picks the route, a flag marks the job as running, and the view's finished
 * signal for that route clears it, so the next request is taken only after that signal.
 */
#include "host/page_printer.h"

#include <QDialog>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineView>
#include <iostream>
#include <utility>

namespace quelvo::host {
namespace {

// A4 upright with the margins the day's sheet is drawn for; the dialog may change them.
QPageLayout sheetLayout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(11, 12, 11, 12),
                     QPageLayout::Millimeter);
}

}  // namespace

PagePrinter::PagePrinter(QWebEngineView& view, QString testPdfPath)
    : view_(view), testPdfPath_(std::move(testPdfPath)) {
  connect(&view_, &QWebEngineView::printRequested, this, &PagePrinter::printRequested);
  connect(&view_, &QWebEngineView::printFinished, this, [this](bool success) {
    if (!success) std::cerr << "quelvo: no se pudo imprimir la página\n";
    // The view draws on this printer until it reports the end, so the printer is released here and
    // not when print() returns.
    printer_.reset();
    printing_ = false;
  });
  connect(&view_, &QWebEngineView::pdfPrintingFinished, this,
          [this](const QString& filePath, bool success) {
            printing_ = false;
            if (!success) {
              std::cerr << "quelvo: no se pudo escribir el PDF de la página\n";
              // A failed print leaves no partial file behind, and an earlier PDF at the final path
              // stays untouched.
              QFile::remove(filePath);
              return;
            }
            // QFile::rename refuses to overwrite, so an earlier PDF has to go first.
            QFile::remove(testPdfPath_);
            if (!QFile::rename(filePath, testPdfPath_)) {
              std::cerr << "quelvo: no se pudo dejar el PDF en " << testPdfPath_.toStdString()
                        << '\n';
            }
          });
}

// Defined here because destroying printer_ needs the full QPrinter type, which the header only
// declares.
PagePrinter::~PagePrinter() = default;

void PagePrinter::printRequested() {
  if (printing_) return;
  if (testPdfPath_.isEmpty()) {
    printWithDialog();
  } else {
    printToTestPdf();
  }
}

void PagePrinter::printWithDialog() {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setPageLayout(sheetLayout());
  QPrintDialog dialog(printer.get(), view_.window());
  dialog.setWindowTitle(QStringLiteral("Imprimir"));
  // On cancel the local printer is destroyed and printing_ stays false, so the next request opens
  // a new dialog.
  if (dialog.exec() != QDialog::Accepted) return;
  printer_ = std::move(printer);
  printing_ = true;
  view_.print(printer_.get());
}

void PagePrinter::printToTestPdf() {
  printing_ = true;
  view_.printToPdf(testPdfPath_ + QStringLiteral(".part"), sheetLayout());
}

}  // namespace quelvo::host
