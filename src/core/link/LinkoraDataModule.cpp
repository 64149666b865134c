#include "core/link/LinkoraDataModule.h"

namespace cordavo {

TdtmLinkora* dtmLinkora = nullptr;

TdtmLinkora::TdtmLinkora(QObject* owner) : QObject(owner), lkInterface(new TLinkora(this)) {
    lkInterface->setObjectName("lkInterface");
    dtmLinkora = this;
}

TdtmLinkora::~TdtmLinkora() {
    if (dtmLinkora == this) dtmLinkora = nullptr;
}

} // namespace cordavo
