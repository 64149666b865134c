#include "core/link/LinkoraDataModule.h"

#include "linkserver/LinkServer.h"

namespace cordavo {

TdtmLinkora* dtmLinkora = nullptr;

TdtmLinkora::TdtmLinkora(QObject* owner) : QObject(owner), lkInterface(new TLinkora(this)) {
    // Our link server stands in for the outside one; a stand-in registered before (tests) is kept.
    linkserver::EnsureLinkServerRegistered();
    lkInterface->setObjectName("lkInterface");
    dtmLinkora = this;
}

TdtmLinkora::~TdtmLinkora() {
    if (dtmLinkora == this) dtmLinkora = nullptr;
}

} // namespace cordavo
