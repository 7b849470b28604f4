#include "platform/net/service_threads.h"

#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {
namespace {

struct Worker {
    std::thread thread;
    std::atomic<bool> finished{false};
};

struct Pool {
    std::mutex mutex;
    std::list<std::unique_ptr<Worker>> workers;
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);

    // A program that ends without ending its run (one that never destroys its engine) still
    // joins its threads rather than dying on a joinable one.
    ~Pool() {
        *stop = true;
        for (auto& w : workers) w->thread.join();
    }
};

Pool& pool() {
    static Pool p;
    return p;
}

// Joins the threads whose jobs have returned. Caller holds the pool's lock.
void reapFinished(Pool& p) {
    for (auto it = p.workers.begin(); it != p.workers.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = p.workers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void ServiceThreads::run(Job job) {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    reapFinished(p);
    auto worker = std::make_unique<Worker>();
    Worker* w = worker.get();
    std::shared_ptr<std::atomic<bool>> stop = p.stop;
    w->thread = std::thread([w, stop, job = std::move(job)] {
        job(*stop);
        w->finished = true;
    });
    p.workers.push_back(std::move(worker));
}

void ServiceThreads::stopAll() {
    Pool& p = pool();
    std::list<std::unique_ptr<Worker>> workers;
    std::shared_ptr<std::atomic<bool>> stop;
    {
        std::lock_guard lock(p.mutex);
        workers.swap(p.workers);
        stop = p.stop;
        p.stop = std::make_shared<std::atomic<bool>>(false);
    }
    *stop = true;
    // Joined outside the lock: a stopping job may still start another (which then runs
    // under the new flag and is joined by the next stopAll).
    for (auto& w : workers) w->thread.join();
}

size_t ServiceThreads::running() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    reapFinished(p);
    return p.workers.size();
}

}  // namespace engine
