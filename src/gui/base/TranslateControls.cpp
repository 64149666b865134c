/*
 * Switches a form's visible texts to the current language in place. TranslateControls handles the
 * window title, then walks all descendants and passes widgets to translateWidget and actions to
 * translateAction. Both go through retranslate, which reads a text, looks up its translation and
 * writes it back only if it differs. The text on display is itself the lookup key, so no separate
 * source text is kept here.
 */
#include "gui/base/TranslateControls.h"

#include "core/base/Translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

namespace cordavo {

namespace {
template <typename Get, typename Set> void retranslate(Get get, Set set) {
    const QString text = get();
    // Empty texts are left alone, so a control without a tool tip does not get one.
    if (text.isEmpty()) return;
    const QString translated = RetranslateText(text);
    if (translated != text) set(translated);
}

void translateWidget(QWidget* w) {
    retranslate([w] { return w->toolTip(); }, [w](const QString& t) { w->setToolTip(t); });
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        retranslate([b] { return b->text(); }, [b](const QString& t) { b->setText(t); });
    if (auto* l = qobject_cast<QLabel*>(w))
        retranslate([l] { return l->text(); }, [l](const QString& t) { l->setText(t); });
    if (auto* g = qobject_cast<QGroupBox*>(w))
        retranslate([g] { return g->title(); }, [g](const QString& t) { g->setTitle(t); });
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        // Tab titles belong to the tab widget and are reached by index, not through the pages
        // found as children.
        for (int i = 0; i < tabs->count(); ++i) {
            retranslate([tabs, i] { return tabs->tabText(i); },
                        [tabs, i](const QString& t) { tabs->setTabText(i, t); });
            retranslate([tabs, i] { return tabs->tabToolTip(i); },
                        [tabs, i](const QString& t) { tabs->setTabToolTip(i, t); });
        }
    }
}

void translateAction(QAction* a) {
    if (a->isSeparator()) return;
    // An action's tool tip defaults to its text without '&': translating the text is enough then.
    const bool ownToolTip = a->toolTip() != QAction(a->text()).toolTip();
    // ownToolTip has to be determined before this call, since setText also changes a default tool
    // tip. For "&Save" the default is "Save", which follows the new text by itself; a different
    // tool tip is translated separately.
    retranslate([a] { return a->text(); }, [a](const QString& t) { a->setText(t); });
    if (ownToolTip) retranslate([a] { return a->toolTip(); }, [a](const QString& t) { a->setToolTip(t); });
    retranslate([a] { return a->statusTip(); }, [a](const QString& t) { a->setStatusTip(t); });
}
} // namespace

void TranslateControls(QWidget* form) {
    if (!form) return;
    const QString name = form->objectName();
    // Only the title is exempt for these forms; their controls are still translated below.
    if (name != "FormMain" && name != "TFormMain" && !name.contains("FormAMO"))
        retranslate([form] { return form->windowTitle(); },
                    [form](const QString& t) { form->setWindowTitle(t); });
    // The search is recursive and so reaches nested panels and child windows too. The form itself
    // is not in the result, so its own tool tip stays unchanged.
    for (QObject* child : form->findChildren<QObject*>()) {
        if (auto* w = qobject_cast<QWidget*>(child))
            translateWidget(w);
        else if (auto* a = qobject_cast<QAction*>(child))
            translateAction(a);
    }
}

} // namespace cordavo
