#pragma once

#include <QString>

#include <memory>

class ConversionService;

// What converts: the workers, or pdftotext processes, with their limits.
struct ConverterChoice {
    bool useWorkers = true;
    QString converterPath; // pdftotext, or a program that takes its arguments
    int parallelism = 1;
    int timeLimitSeconds = 0;
    int memoryLimitMegabytes = 0;
};

// The workers beside the program when they are asked for and run here; else pdftotext
// processes; null when neither can convert.
std::shared_ptr<ConversionService> makeConversionService(const ConverterChoice &choice);
