// bare_window: the least a Qt WebEngine window does at start — open, load one static page from
// the program's resources and paint it — so the start-up measurement can set the program's time
// to its sign-in picker beside the limit the web view itself sets. The page marks its text for
// the page's element timing under the picker's own name. Main thread only.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWebEngineView view;
  view.resize(1280, 820);
  view.load(QUrl(QStringLiteral("qrc:/bare/index.html")));
  view.show();
  return app.exec();
}
