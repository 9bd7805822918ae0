#pragma once
// Push messaging. Nothing in the game switches it on yet; only its switch exists so far.
#include <string>

#include "services/ServiceInterfaces.h"
#include "services/firebase/FirebaseService.h"

namespace Lumetra::Quillon::Core {

class FirebaseMessagingService : public FirebaseService, public IFirebaseMessaging {
    ENGINE_COMPONENT(FirebaseMessagingService)
public:
    bool Enable() const override { return m_enable; }
    void SetEnable(bool value) override { m_enable = value; }

    bool m_enable = false;
    std::string topic = "TestTopic";
};

}  // namespace Lumetra::Quillon::Core
