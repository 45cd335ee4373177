#pragma once

#include "conversion/conversionservice.h"
#include "conversion/workerpool.h"

#include <QString>

#include <functional>
#include <memory>

// What converts: the workers, or pdftotext processes, with their limits.
struct ConverterChoice {
    bool useWorkers = true;
    QString converterPath; // pdftotext, or a program that takes its arguments
    int parallelism = 1;
    int timeLimitSeconds = 0;
    int memoryLimitMegabytes = 0;
    QString logFolder{}; // where the workers log their messages (see WorkerPool::setLogFolder)
    // With useWorkers: where the workers cannot run, nothing takes their place (see
    // onWorkersRefused).
    bool workersOnly = false;
};

// The service that converts as chosen: the workers where they are asked for and run here, else
// pdftotext processes. Which one is settled at the first conversion (the workers are checked
// then), so a run that finds every text and every failure in the cache starts no process at all.
// A conversion that nothing can do ends as not started. Until it settles, its converterIdentity
// is that of the converter it would try first.
std::shared_ptr<ConversionService> makeConversionService(const ConverterChoice &choice);

// Calls tell, once, when a service made by makeConversionService for the workers alone settles
// and finds that they cannot run here, with what their check found (at once when it has already
// found so); its conversions end as not started. Other services never call it.
void onWorkersRefused(ConversionService &service,
                      std::function<void(const WorkerPool::Check &)> tell);

// The service that does the conversions of one made by makeConversionService, settling it now;
// null when nothing can convert. Any other service is its own.
ConversionService *settledService(ConversionService *service);
// False while a service made by makeConversionService has not been needed yet: until then it
// has started no process, not even the check of the workers.
bool hasSettled(const ConversionService *service);
