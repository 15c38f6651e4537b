// SPDX-License-Identifier: Zlib
// band_workers.cpp - a small pool of threads, made once, that share numbered jobs with the calling
// thread: the quad rasteriser hands each its bands of rows. A forked child, which has none of the
// parent's threads, runs every job on its own thread.
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>
#include "platform/images/quad_raster.h"

constexpr int mostWorkers = 7;              // beyond the calling thread

static std::mutex poolMutex;
static std::condition_variable batchPosted;  // workers wait here for a batch
static std::condition_variable batchDone;    // the caller waits here for its last job
static std::vector<std::thread>* workers = nullptr; // never freed: a forked child must not join them
static pid_t poolProcess = 0;               // the process whose threads these are
static bool poolStopping = false;
static uint32_t batchNumber = 0;            // the batch now posted (guarded by poolMutex)
static void (*batchJob)(int) = nullptr;
static int batchJobCount = 0;
// The batch's number in the high half and its next untaken job in the low: a worker late from one
// batch can never take a job of the next with the old batch's function.
static std::atomic<uint64_t> nextJob{0};
static std::atomic<int> jobsFinished{0};

// Takes and runs jobs of batch `batch` until none is left; true when this thread finished the last.
static bool TakeJobs(uint32_t batch, void (*job)(int), int jobCount) {
    bool finishedLast = false;
    uint64_t next = nextJob.load();
    for (;;) {
        if (static_cast<uint32_t>(next >> 32) != batch || static_cast<int>(next & 0xFFFFFFFFu) >= jobCount) break;
        if (!nextJob.compare_exchange_weak(next, next + 1)) continue;
        job(static_cast<int>(next & 0xFFFFFFFFu));
        finishedLast = jobsFinished.fetch_add(1) + 1 == jobCount;
        next = nextJob.load();
    }
    return finishedLast;
}

// A worker: waits for a batch, takes its jobs with the others, and waits again until told to stop.
static void WorkerLoop() {
    uint32_t seen = 0;
    std::unique_lock lock(poolMutex);
    for (;;) {
        batchPosted.wait(lock, [&] { return poolStopping || batchNumber != seen; });
        if (poolStopping) return;
        seen = batchNumber;
        void (*job)(int) = batchJob;
        int jobCount = batchJobCount;
        lock.unlock();
        if (TakeJobs(seen, job, jobCount)) {
            lock.lock();
            batchDone.notify_one();
        } else {
            lock.lock();
        }
    }
}

// Stops and joins the workers at exit, in the process that made them.
static void StopWorkers() {
    if (workers == nullptr || poolProcess != getpid()) return;
    {
        std::lock_guard lock(poolMutex);
        poolStopping = true;
    }
    batchPosted.notify_all();
    for (std::thread& worker : *workers) worker.join();
    workers->clear();
}

// Makes the workers on first use, one fewer than the cores (the caller is one).
int CoreWorkerCount() {
    if (workers == nullptr) {
        workers = new std::vector<std::thread>;
        poolProcess = getpid();
        int cores = static_cast<int>(std::thread::hardware_concurrency());
        for (int i = 0; i < std::clamp(cores - 1, 0, mostWorkers); ++i) workers->emplace_back(WorkerLoop);
        std::atexit(StopWorkers);
    }
    return poolProcess == getpid() ? static_cast<int>(workers->size()) : 0;
}

// Posts the batch, takes jobs on this thread too, then waits for the last to finish.
void RunJobsOnCores(int jobCount, void (*job)(int)) {
    if (jobCount <= 0) return;
    if (CoreWorkerCount() == 0 || jobCount == 1) {
        for (int i = 0; i < jobCount; ++i) job(i);
        return;
    }
    uint32_t batch;
    {
        std::lock_guard lock(poolMutex);
        batch = ++batchNumber;
        batchJob = job;
        batchJobCount = jobCount;
        jobsFinished.store(0);
        nextJob.store(static_cast<uint64_t>(batch) << 32);
    }
    batchPosted.notify_all();
    TakeJobs(batch, job, jobCount);
    std::unique_lock lock(poolMutex);
    batchDone.wait(lock, [&] { return jobsFinished.load() == jobCount; });
}
