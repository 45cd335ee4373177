/*
 * Picks the conversion service: the worker pool when it is asked for, installed and able to start,
 * else pdftotext processes when a converter path is given. The chosen service gets the time and
 * memory limits.
 */
#include "engine/converterchoice.h"

#include "engine/processpool.h"
#include "engine/workerpool.h"

std::shared_ptr<ConversionService> makeConversionService(const ConverterChoice &choice) {
    std::shared_ptr<ConversionService> service;
    if (choice.useWorkers && !WorkerPool::installedWorker().isEmpty()) {
        auto workers =
            std::make_shared<WorkerPool>(WorkerPool::installedWorker(), choice.parallelism);
        // Workers that cannot start leave the process pool as the fallback.
        if (workers->canStart())
            service = std::move(workers);
    }
    if (!service && !choice.converterPath.isEmpty())
        service = std::make_shared<ProcessPool>(choice.converterPath, choice.parallelism);
    if (service) {
        service->setTimeLimit(choice.timeLimitSeconds);
        service->setMemoryLimit(choice.memoryLimitMegabytes);
    }
    return service;
}
