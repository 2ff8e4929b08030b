/*
 * A 10 ms timer looks for the active modal widget and, when it is visible, keeps its labels' text
 * and the title of the window it stands over, then closes it as the operator's OK would.
 */
#include "tests/support/message_answers.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace meridax::testing {

MessageAnswers::MessageAnswers() {
  QObject::connect(&look_, &QTimer::timeout, [this] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible()) return;
    std::string text;
    for (const QLabel* label : box->findChildren<QLabel*>()) text += label->text().toStdString();
    const QWidget* over = box->parentWidget();
    said_.push_back({text, over ? over->window()->windowTitle().toStdString() : std::string()});
    box->close();
  });
  look_.start(10);
}

}  // namespace meridax::testing
