// Placeholder start window until the application's own windows exist.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("ORVANEL v1.0"));
  label.setMinimumSize(320, 80);
  label.setAlignment(Qt::AlignCenter);
  label.show();
  return app.exec();
}
