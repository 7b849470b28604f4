#include "platform/net/net_module.h"

#include "platform/net/main_thread.h"
#include "platform/net/service_threads.h"

namespace engine {
namespace {

// Every engine has one, so that no run ends with a service thread still going.
const bool kStandardModule = Engine::registerStandardModule(
    []() -> std::unique_ptr<EngineModule> { return std::make_unique<NetModule>(); });

}  // namespace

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
