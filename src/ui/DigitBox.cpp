/*
 * Holds a line edit to the digits 0 to 9 with two guards: an event filter judges key presses
 * before the box sees them, and a validator covers text that arrives by other routes.
 */
#include "ui/DigitBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>

namespace tessarin {

namespace {

class DigitKeyFilter : public QObject
{
  public:
    DigitKeyFilter(QLineEdit *box, QWidget *enterTarget)
        : QObject(box)
        , m_enterTarget(enterTarget)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_enterTarget)
                m_enterTarget->setFocus();
            // Enter is swallowed even without a target, so the box does not react to it.
            return true;
        }
        return !accepts(key);
    }

  private:
    // A digit, Backspace, or a key that types nothing (cursor keys, Tab).
    static bool accepts(const QKeyEvent *key)
    {
        // Listed by key because Backspace and Tab, for example, carry a control character as text,
        // which the digit test below would refuse.
        switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            return true;
        default:
            break;
        }
        const QString text = key->text();
        if (text.isEmpty())
            return true;
        return text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
    }

    // Becomes null when the target is destroyed, which the Enter branch tests.
    QPointer<QWidget> m_enterTarget;
};

} // namespace

void makeDigitBox(QLineEdit *box, QWidget *enterTarget)
{
    // Validator and filter are children of the box and are deleted with it.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    box->installEventFilter(new DigitKeyFilter(box, enterTarget));
}

} // namespace tessarin
