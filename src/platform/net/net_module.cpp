#include "platform/net/net_module.h"

#include "platform/net/main_thread.h"
#include "platform/net/service_threads.h"

namespace engine {

NetModule::NetModule() {
    MainThreadQueue::clear();
}

NetModule::~NetModule() {
    ServiceThreads::stopAll();
    MainThreadQueue::clear();
}

void NetModule::beginFrame() {
    MainThreadQueue::drain();
}

}  // namespace engine
