#include "gui/base/FieldCaption.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>

namespace cordavo {

namespace {

QString Clean(QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    text = text.simplified();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// The layout (at any depth below the parent's) that holds field directly.
QLayout* HolderOf(QLayout* layout, const QWidget* field) {
    if (!layout) return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == field) return layout;
        if (QLayout* inner = HolderOf(item->layout(), field)) return inner;
    }
    return nullptr;
}

QLabel* LabelLeftOf(const QWidget* field) {
    if (!field->parentWidget()) return nullptr;
    QLayout* holder = HolderOf(field->parentWidget()->layout(), field);
    if (auto* form = qobject_cast<QFormLayout*>(holder))
        return qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(field)));
    if (auto* grid = qobject_cast<QGridLayout*>(holder)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(field), &row, &column, &rowSpan, &columnSpan);
        for (int c = column - 1; c >= 0; --c)
            if (QLayoutItem* item = grid->itemAtPosition(row, c); item && item->widget())
                return qobject_cast<QLabel*>(item->widget());
        return nullptr;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(holder)) {
        const int index = box->indexOf(field);
        for (int i = index - 1; i >= 0; --i)
            if (QWidget* w = box->itemAt(i)->widget()) return qobject_cast<QLabel*>(w);
    }
    return nullptr;
}

} // namespace

QString FieldCaption(const QWidget* field) {
    if (!field) return QString();
    if (!field->accessibleName().isEmpty()) return Clean(field->accessibleName());
    for (const QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field) return Clean(label->text());
    if (const QLabel* label = LabelLeftOf(field)) return Clean(label->text());
    return QString();
}

QString FieldMessage(const QWidget* field, const QString& text) {
    const QString bare = text.startsWith(QLatin1String(": ")) ? text.mid(2) : text;
    const QString caption = FieldCaption(field);
    return caption.isEmpty() ? bare : caption + QStringLiteral(": ") + bare;
}

} // namespace cordavo
