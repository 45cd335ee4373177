#pragma once

#include "conversion/conversionservice.h"

#include <QString>

#include <memory>

// What converts: the workers, or pdftotext processes, with their limits.
struct ConverterChoice {
    bool useWorkers = true;
    QString converterPath; // pdftotext, or a program that takes its arguments
    int parallelism = 1;
    int timeLimitSeconds = 0;
    int memoryLimitMegabytes = 0;
    QString logFolder{}; // where the workers log their messages (see WorkerPool::setLogFolder)
};

// The service that converts as chosen: the workers where they are asked for and run here, else
// pdftotext processes. Which one is settled at the first conversion (the workers are tried then),
// so a run that finds every text in the cache starts no process at all. A conversion that
// nothing can do ends as not started. Until it settles, its converterIdentity is that of the
// converter it would try first.
std::shared_ptr<ConversionService> makeConversionService(const ConverterChoice &choice);

// The service that does the conversions of one made by makeConversionService, settling it now;
// null when nothing can convert. Any other service is its own.
ConversionService *settledService(ConversionService *service);
// False while a service made by makeConversionService has not been needed yet: until then it
// has started no process, not even the check of the workers.
bool hasSettled(const ConversionService *service);
