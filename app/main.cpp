// Placeholder start window until the application's own windows exist.
#include <QApplication>
#include <QLabel>

#include "app/builtin_data.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setWindowIcon(app::ApplicationIcon());
  QLabel label(QStringLiteral("ORVANEL v1.0"));
  label.setMinimumSize(320, 80);
  label.setAlignment(Qt::AlignCenter);
  label.show();
  return application.exec();
}
