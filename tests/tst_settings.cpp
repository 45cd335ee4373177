// The settings store: values come back exactly as saved, under organisation "Merrowind",
// application "Tessaline", section "Tessaline", in the per-user settings of the test's own
// home.
#include "base/settingsstore.h"

#include <QSettings>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before every test function and before each data row, so every row starts
    // from an empty store; without this, a value saved by an earlier row would hide the defaults
    // that absentKeysGiveTheirDefaults expects.
    void init() { QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline")).clear(); }

    // The test requires XDG_CONFIG_HOME to be set and the settings file to sit under it, so the
    // clearing in init can only reach files inside that folder.
    void storeIsPrivateToTheTests() {
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        QVERIFY(!config.isEmpty());
        const QSettings settings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline"));
        QVERIFY2(settings.fileName().startsWith(QString::fromLocal8Bit(config)),
                 qPrintable(settings.fileName()));
    }

    // The rows hold text that an INI-style settings file treats specially: blanks at either end,
    // commas, quotes and semicolons, a leading '@', backslashes, a bracketed name like a section
    // header, a line break, non-Latin letters, and text that looks like a number or a boolean. The
    // empty text is included too.
    void roundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("blanks around") << "  needle  ";
        QTest::newRow("only blanks") << "   ";
        QTest::newRow("commas") << "1, 3-5, 9";
        QTest::newRow("quotes and semicolons") << "\"a\"; b = c";
        QTest::newRow("leading at sign") << "@Variant(x)";
        QTest::newRow("backslashes and slashes") << "C:\\x\\\\y /z";
        QTest::newRow("brackets") << "[Tessaline]";
        QTest::newRow("line break") << "one\ntwo";
        QTest::newRow("other scripts") << QStringLiteral("caf\u00e9 \u65e5\u672c \u0416");
        QTest::newRow("a number") << "007";
        QTest::newRow("true") << "true";
        QTest::newRow("empty") << "";
    }
    void roundTrip() {
        QFETCH(QString, text);
        SettingsStore store;
        store.save(SettingKeys::ContainingText, text);
        // The default "default" equals no row's text, so a match shows that the saved value came
        // back and not the fallback, the empty row included.
        QCOMPARE(store.get(SettingKeys::ContainingText, QStringLiteral("default")), text);
        // A fresh reader, as after a restart.
        const QSettings settings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline"));
        // The key path pins SettingKeys::ContainingText to key "Text1" in section "Tessaline"; if
        // that mapping changes, this check fails even when the store's own reading still matches.
        QCOMPARE(settings.value(QStringLiteral("Tessaline/Text1")).toString(), text);
    }

    void absentKeysGiveTheirDefaults() {
        SettingsStore store;
        QCOMPARE(store.get(SettingKeys::Extension, QStringLiteral("pdf")), QStringLiteral("pdf"));
        // Without a default, get of an absent key gives a null QString.
        QCOMPARE(store.get(SettingKeys::LastFolder), QString());
        QCOMPARE(store.getNumber(SettingKeys::BetweenIncludeStart, 1), 1);
        QCOMPARE(store.getNumber(SettingKeys::SourceColumn, 0), 0);
        // An empty stored text is a value, not an absence.
        store.save(SettingKeys::Extension, QString());
        QCOMPARE(store.get(SettingKeys::Extension, QStringLiteral("pdf")), QString());
    }

    // The stored text " 1 " must still read as 1, while "yes" and the empty text must fall back to
    // the default that numbers() passes.
    void numbers_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("number");
        QTest::newRow("ticked") << "1" << 1;
        QTest::newRow("unticked") << "0" << 0;
        QTest::newRow("blank around") << " 1 " << 1;
        QTest::newRow("not a number") << "yes" << 7;
        QTest::newRow("empty") << "" << 7;
    }
    void numbers() {
        QFETCH(QString, stored);
        QFETCH(int, number);
        SettingsStore store;
        store.save(SettingKeys::PasswordPrompt, stored);
        // The default 7 is neither 0 nor 1, so a fallback cannot be mistaken for a parsed value.
        QCOMPARE(store.getNumber(SettingKeys::PasswordPrompt, 7), number);
        store.saveNumber(SettingKeys::BetweenIncludeEnd, 0);
        // saveNumber writes the number so that get reads it back as its decimal text.
        QCOMPARE(store.get(SettingKeys::BetweenIncludeEnd), QStringLiteral("0"));
    }
};

// Because the class with Q_OBJECT is defined in this .cpp, the generated moc file has to be
// included at the end.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
