// Copyright 2026 Harrowfen. All rights reserved.
//
// Program entry: the start-up sequence takes over from here as the windows land.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Tabloquill"));
  window.resize(640, 480);
  window.show();
  return app.exec();
}
