#pragma once

#include "conversion/conversionservice.h"
#include "conversion/jobconversions.h"
#include "conversion/textcache.h"

#include <QString>

#include <memory>
#include <optional>

class ConverterPaths;
class SettingsStore;

// The values a whole-number setting may take: minimum to maximum, and 0 besides where 0 means
// no limit.
struct SettingRange {
    int minimum = 0;
    int maximum = 0;
    bool zeroForNone = false;

    constexpr bool contains(int value) const {
        return (zeroForNone && value == 0) || (value >= minimum && value <= maximum);
    }
    // The value brought within the range; 0 or less is no limit where there can be none.
    constexpr int clamped(int value) const {
        if (zeroForNone && value <= 0)
            return 0;
        return value < minimum ? minimum : value > maximum ? maximum : value;
    }
};

// How files are converted. The window's conversion options and the command line's converter
// options are both read into one of these, and makeConverterSetup alone turns it into what jobs
// convert with. Each value starts at its default; each number's range is here.
struct ConversionSettings {
    static constexpr SettingRange JobsRange{1, ConversionService::MaxParallelism};
    static constexpr SettingRange TimeLimitRange{0, ConversionService::MaxTimeLimitSeconds};
    static constexpr SettingRange MemoryLimitRange{ConversionService::MinMemoryLimitMegabytes,
                                                   ConversionService::MaxMemoryLimitMegabytes,
                                                   true};
    // 0 is no limit, as for the time and memory limits; keeping nothing is not keeping text.
    static constexpr SettingRange CacheLimitRange{1, 1024 * 1024, true};
    static constexpr int DefaultCacheLimitMegabytes =
        int(TextCache::DefaultDiskBudget / (1024 * 1024));

    enum class Converter {
        Workers,   // poppler in long-lived worker processes; pdftotext processes where they fail
        Pdftotext, // one pdftotext process per file
    };

    Converter converter = Converter::Workers;
    // With the workers: nothing takes their place where they cannot run (the command line's
    // named workers, and OCR, which only they have); the service says so when it settles.
    bool workersOnly = false;
    // A program that takes pdftotext's arguments, run in place of the system's pdftotext and of
    // the workers.
    std::optional<QString> converterProgram;
    int jobs = ConversionService::defaultParallelism(); // conversions at the same time
    int timeLimitSeconds = ConversionService::DefaultTimeLimitSeconds; // per file; 0: none
    // The address space of each converter process; 0: no limit.
    int memoryLimitMegabytes = ConversionService::DefaultMemoryLimitMegabytes;
    // Converted texts kept between runs in cacheFolder, which holds at most cacheLimitMegabytes
    // (0: no limit).
    bool keepText = false;
    QString cacheFolder = TextCache::defaultDiskFolder();
    int cacheLimitMegabytes = DefaultCacheLimitMegabytes;
    // The language scanned pages are read in by OCR, which only the workers have; empty: none.
    QString ocrLanguage;
    // "Keep the page layout (columns side by side)": texts in the page's physical layout.
    bool layout = false;

    // True when the workers are asked for: chosen, and no other program named.
    bool usesWorkers() const { return converter == Converter::Workers && !converterProgram; }
};

// The window's conversion options as the settings store holds them, each brought within its
// range; the window keeps converted text unless told not to. The OCR language is not read here:
// the window's OCR option knows which languages are installed.
ConversionSettings storedConversionSettings(const SettingsStore &store);

// Keeps converted texts in the cache's folder on disk as settings say, or none there. False,
// with the reason in cache.diskProblem(), when the folder cannot be used.
bool useCacheFolderAsSet(TextCache &cache, const ConversionSettings &settings);

// The service one setup got, kept for the next: see makeConverterSetup.
class KeptConversionService {
public:
    // Lets the service go; a job that holds it keeps it until it ends.
    void reset() { m_service.reset(); }

private:
    friend ConverterSetup makeConverterSetup(const ConversionSettings &, ConverterPaths &,
                                             TextCache *, KeptConversionService *);
    std::shared_ptr<ConversionService> m_service;
    QString m_madeFor;
};

// What a job converts with under settings: the service they choose (the workers where asked for
// and they run here, else pdftotext processes running the converter of paths), the private
// folder of paths, cache (null: none) and, where the workers are asked for, the OCR language.
// With kept, the service made before for the same settings and converter is handed on, and one
// made now is kept: jobs in a row share one service and its workers, while a job under way
// keeps the one it started with after a setting changed.
ConverterSetup makeConverterSetup(const ConversionSettings &settings, ConverterPaths &paths,
                                  TextCache *cache, KeptConversionService *kept = nullptr);
