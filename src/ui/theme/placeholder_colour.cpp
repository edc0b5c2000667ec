/*
 * An event filter on the application sees the events of its widgets and writes the hint colour
 * into an edit's palette when it is shown or its style or palette changes. A colour stored on the
 * edit itself takes precedence over the theme's, so it survives each later pass.
 */
#include "ui/theme/placeholder_colour.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/theme/theme.h"

namespace his::theme {
namespace {
namespace HIS_LOCAL {

constexpr char kColorProperty[] = "placeholderColor";

bool hasPlaceholder(const QObject* object) {
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object) ||
           qobject_cast<const QTextEdit*>(object);
}

void colorPlaceholder(QWidget* edit) {
    const QVariant own = edit->property(kColorProperty);
    const QColor wanted = own.isValid() ? own.value<QColor>() : current().inputHint;
    // Setting the palette sends another PaletteChange, which comes back here through the filter;
    // this comparison ends the loop.
    if (edit->palette().color(QPalette::PlaceholderText) == wanted) return;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, wanted);
    edit->setPalette(palette);
}

// The stylesheet sets an edit's palette when it polishes it, before it is shown, and again on
// every restyle; the hint colour goes in after it each time.
class PlaceholderFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::StyleChange || type == QEvent::PaletteChange) &&
            hasPlaceholder(watched))
            colorPlaceholder(static_cast<QWidget*>(watched));
        // The event is only observed, so the edit still handles it.
        return false;
    }
};

} // namespace HIS_LOCAL
} // namespace

void trackPlaceholders() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    // The application owns the filter as its parent.
    qApp->installEventFilter(new HIS_LOCAL::PlaceholderFilter(qApp));
}

void setPlaceholderColor(QWidget* edit, const QColor& color) {
    if (!edit) return;
    // Stored first, because colorPlaceholder reads the colour from this property.
    edit->setProperty(HIS_LOCAL::kColorProperty, color);
    HIS_LOCAL::colorPlaceholder(edit);
}

} // namespace his::theme
