/*
 * Works out what a field is called on screen and puts that name in front of messages about it.
 * FieldCaption stops at the first source that exists: accessible name, buddy label, then a label
 * found by position. For the last one, HolderOf finds the layout and index where the field sits,
 * and LabelLeftOf applies the rule for that kind of layout. Text from each source goes through
 * Clean before it is returned.
 */
#include "gui/base/FieldCaption.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>

namespace cordavo {

namespace {

QString Clean(QString text) {
    // Removes an ampersand unless another follows it, so "&Name" gives "Name" and the escaped "A
    // && B" gives "A & B".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    text = text.simplified();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// The layout that holds item directly (at any depth below layout), and the item's index in it.
QLayout* HolderOf(QLayout* layout, const QLayoutItem* item, int& index) {
    if (!layout) return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* it = layout->itemAt(i);
        // The probe built by FieldCaption is never the layout's own item, so widgets are compared
        // too. Without the null test, a spacer or nested layout would match an item that has no
        // widget.
        if (it == item || (item->widget() && it->widget() == item->widget())) {
            index = i;
            return layout;
        }
        if (QLayout* inner = HolderOf(it->layout(), item, index)) return inner;
    }
    return nullptr;
}

// The label just left of item in its layout; a row of its own (a box) with nothing left of it counts as the
// cell it stands in.
QLabel* LabelLeftOf(QLayout* top, QLayoutItem* item) {
    int index = -1;
    QLayout* holder = HolderOf(top, item, index);
    if (!holder) return nullptr;
    if (auto* form = qobject_cast<QFormLayout*>(holder)) {
        int row = 0;
        QFormLayout::ItemRole role;
        form->getItemPosition(index, &row, &role);
        QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
        return label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(holder)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // Empty cells are skipped, but the nearest widget ends the search. For a field in row 2,
        // column 3, columns 2, 1 and 0 are tried, then row 1, column 3.
        for (int c = column - 1; c >= 0; --c)
            if (QLayoutItem* left = grid->itemAtPosition(row, c); left && left->widget()) {
                if (auto* label = qobject_cast<QLabel*>(left->widget())) return label;
                break;
            }
        // No caption left of it: one above it.
        if (QLayoutItem* above = row > 0 ? grid->itemAtPosition(row - 1, column) : nullptr)
            return qobject_cast<QLabel*>(above->widget());
        return nullptr;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(holder)) {
        for (int i = index - 1; i >= 0; --i)
            if (QWidget* w = box->itemAt(i)->widget()) return qobject_cast<QLabel*>(w);
        // A layout is itself an item of the layout around it, so the search repeats one level
        // further out until top is reached.
        if (holder != top) return LabelLeftOf(top, holder);
    }
    return nullptr;
}

} // namespace

QString FieldCaption(const QWidget* field) {
    if (!field) return QString();
    if (!field->accessibleName().isEmpty()) return Clean(field->accessibleName());
    for (const QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field) return Clean(label->text());
    if (field->parentWidget() && field->parentWidget()->layout()) {
        // A temporary wrapper that does not own the widget; it only lets the layout search take a
        // field as an item.
        QWidgetItem probe(const_cast<QWidget*>(field));
        if (const QLabel* label = LabelLeftOf(field->parentWidget()->layout(), &probe))
            return Clean(label->text());
    }
    return QString();
}

QString FieldMessage(const QWidget* field, const QString& text) {
    const QString bare = text.startsWith(QLatin1String(": ")) ? text.mid(2) : text;
    const QString caption = FieldCaption(field);
    return caption.isEmpty() ? bare : caption + QStringLiteral(": ") + bare;
}

} // namespace cordavo
