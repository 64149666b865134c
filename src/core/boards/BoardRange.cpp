/*
 * Builds what the board editor shows for several selected boards by folding their records into one
 * view. ViewOfRange walks the board numbers once and feeds each text-like value to a Common, which
 * keeps it while the boards agree and goes empty at the first difference. The diagnostic-port
 * check box is tracked by hand, because it needs a ticked, an enabled and a grey state.
 */
#include "core/boards/BoardRange.h"

namespace cordavo {

namespace {

// One value of the range: the first board's, cleared at the first board that differs.
class Common {
public:
    void Take(const QString& value) {
        // Once mixed, later values are ignored: "8", "16", "8" stays empty although the last
        // equals the first.
        if (mixed_) return;
        if (!seen_) {
            value_ = value;
            seen_ = true;
        } else if (value != value_) {
            value_.clear();
            mixed_ = true;
        }
    }
    QString Value() const { return value_; }
    // Tells an empty value that the boards share from one cleared because they differ.
    bool Mixed() const { return mixed_; }

private:
    QString value_;
    bool seen_ = false;
    bool mixed_ = false;
};

} // namespace

BoardRangeView ViewOfRange(const BoardSnapshot& snapshot, const QList<int>& krmbs, bool olderBuild) {
    BoardRangeView view;
    const BoardGlobals& g = snapshot.global;
    Common node, type, ports, bsPorts, dataLinks;
    bool first = true;
    for (int krmb : krmbs) {
        const BoardRecord* b = snapshot.Find(krmb);
        // An unknown number is skipped before first is cleared, so the first board found sets the
        // starting state.
        if (!b) continue;
        if (first) view.firstBoard = krmb;
        view.lastBoard = krmb;
        node.Take(b->nodeId);
        if (view.nodeName.isEmpty())
            if (const ShelfNode* n = snapshot.FindNode(b->nodeId)) view.nodeName = n->name;
        type.Take(QString::number(BoardTypeIndex(*b, g.qmxVersion, olderBuild)));
        ports.Take(b->ports);
        const bool wide = b->TypeCode() > 3;
        if (first) {
            view.diagPortTicked = b->bsDataPort > 0;
            view.diagPortEnabled = wide && g.mdcSwitch == 1;
        } else if (!view.diagPortMixed) {
            // A later wide board enables a box the first board left disabled, and the two then
            // disagree, so it turns grey at once.
            if (wide && !view.diagPortEnabled && g.mdcSwitch == 1) {
                view.diagPortEnabled = true;
                view.diagPortMixed = true;
            } else if (wide && !view.diagPortTicked && b->bsDataPort > 0) {
                view.diagPortMixed = true;
            } else if ((view.diagPortTicked && b->bsDataPort < 88) ||
                       (!view.diagPortTicked && b->bsDataPort > 87)) {
                view.diagPortMixed = true;
            }
        }
        bsPorts.Take(QString::number(b->OccupiedBaseStationPorts()));
        if (g.boardConfig > 0) dataLinks.Take(QString::number(b->ConfiguredDataLinks()));
        view.vvAnz = b->vvAnz.isEmpty() ? QStringLiteral("64") : b->vvAnz;
        first = false;
    }
    view.nodeId = node.Value();
    // Type indexes travel as text, so an empty Value, meaning no board was found, has to become -1
    // before toInt would make it 0.
    view.typeIndex = type.Mixed() || type.Value().isEmpty() ? -1 : type.Value().toInt();
    view.ports = ports.Value();
    view.baseStationPorts = bsPorts.Value();
    view.dataLinks = dataLinks.Value();
    return view;
}

} // namespace cordavo
