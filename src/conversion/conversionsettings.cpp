/*
 * Reads the stored conversion options, points the text cache at its disk folder as settings say,
 * and turns settings into a ConverterSetup. It reuses a kept service when nothing that shaped that
 * service has changed.
 */
#include "conversion/conversionsettings.h"

#include "base/legacynames.h"
#include "base/settingsstore.h"
#include "conversion/converterchoice.h"
#include "conversion/converterpaths.h"

#include <limits>

ConversionSettings storedConversionSettings(const SettingsStore &store) {
    ConversionSettings settings;
    // Only this exact text picks pdftotext; any other or missing value leaves the workers.
    if (store.get(SettingKeys::Converter) == QStringLiteral("pdftotext"))
        settings.converter = ConversionSettings::Converter::Pdftotext;
    // Each default is the fallback for a missing key and is then clamped: jobs 200 become 64, a
    // memory limit of 50 becomes 128, and -5 becomes 0 (no limit).
    settings.jobs =
        ConversionSettings::JobsRange.clamped(store.getNumber(SettingKeys::Jobs, settings.jobs));
    settings.timeLimitSeconds = ConversionSettings::TimeLimitRange.clamped(
        store.getNumber(SettingKeys::TimeLimit, settings.timeLimitSeconds));
    settings.memoryLimitMegabytes = ConversionSettings::MemoryLimitRange.clamped(
        store.getNumber(SettingKeys::MemoryLimit, settings.memoryLimitMegabytes));
    // A missing key means keep (1), so any other stored value turns keeping off, while layout
    // needs an explicit 1.
    settings.keepText = store.getNumber(SettingKeys::KeepConvertedText, 1) == 1;
    settings.layout = store.getNumber(SettingKeys::KeepPageLayout, 0) == 1;
    settings.cacheLimitMegabytes = ConversionSettings::CacheLimitRange.clamped(
        store.getNumber(SettingKeys::CacheLimit, settings.cacheLimitMegabytes));
    return settings;
}

bool useCacheFolderAsSet(TextCache &cache, const ConversionSettings &settings) {
    // With no text kept, the disk is dropped and nothing can fail, so the result is true.
    if (!settings.keepText) {
        cache.stopUsingDisk();
        return true;
    }
    cache.setDiskBudget(settings.cacheLimitMegabytes == 0
                            ? std::numeric_limits<qint64>::max()
                            : qint64(settings.cacheLimitMegabytes) * 1024 * 1024);
    return cache.setDiskFolder(settings.cacheFolder);
}

ConverterSetup makeConverterSetup(const ConversionSettings &settings, ConverterPaths &paths,
                                  TextCache *cache, KeptConversionService *kept) {
    ConverterSetup setup;
    setup.paths = &paths;
    setup.cache = cache;
    // workersOnly counts only with the workers, so the flag alone never makes two pdftotext setups
    // differ.
    const bool workersOnly = settings.usesWorkers() && settings.workersOnly;
    // Names every value the service is built from. The OCR language and layout are not in it,
    // since they go on the setup, so changing only them reuses the kept service.
    const QString madeFor = QStringLiteral("%1/%2/%3/%4/%5/%6")
                                .arg(settings.usesWorkers())
                                .arg(workersOnly)
                                .arg(settings.jobs)
                                .arg(settings.timeLimitSeconds)
                                .arg(settings.memoryLimitMegabytes)
                                .arg(paths.converterPath());
    if (kept && kept->m_service && kept->m_madeFor == madeFor) {
        setup.service = kept->m_service;
    } else {
        // A new service replaces the kept one; a job still holding the old one keeps it through
        // its shared pointer.
        setup.service =
            makeConversionService({settings.usesWorkers(), paths.converterPath(), settings.jobs,
                                   settings.timeLimitSeconds, settings.memoryLimitMegabytes,
                                   paths.folder(), workersOnly});
        if (kept) {
            kept->m_service = setup.service;
            kept->m_madeFor = madeFor;
        }
    }
    // Without the workers the OCR language stays empty, so no OCR is asked for.
    if (settings.usesWorkers())
        setup.ocrLanguage = settings.ocrLanguage;
    setup.layout = settings.layout;
    return setup;
}
