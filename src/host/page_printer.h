// PagePrinter: answers the page's print requests (the page's `window.print()`) for one web
// view. It opens the system's print dialog and prints the page on the printer chosen there; the
// page's print style sheet decides what the paper shows. One print at a time: a request while
// one runs is ignored. For tests only, `testPdfPath` replaces the dialog and the printer by a PDF
// of the page written to that file (first under a temporary name, then renamed, so a reader
// never sees half a file). Main thread only.
#ifndef QUELVO_HOST_PAGE_PRINTER_H_
#define QUELVO_HOST_PAGE_PRINTER_H_

#include <QObject>
#include <QString>
#include <memory>

class QPrinter;
class QWebEngineView;

namespace quelvo::host {

class PagePrinter final : public QObject {
  Q_OBJECT

 public:
  // `view` must outlive the printer. An empty `testPdfPath` prints through the dialog.
  PagePrinter(QWebEngineView& view, QString testPdfPath);
  ~PagePrinter() override;

 private:
  void printRequested();
  void printWithDialog();
  void printToTestPdf();

  QWebEngineView& view_;
  QString testPdfPath_;
  std::unique_ptr<QPrinter> printer_;  // while a print on a printer runs
  bool printing_ = false;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_PAGE_PRINTER_H_
