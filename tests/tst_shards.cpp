// tessaline-cli --shard and --merge: 4 shards of a list of 200 PDFs, broken and protected ones
// among them, run with GNU parallel by the recipes under docs/cluster (GNU parallel over SSH, on
// this machine; the Slurm scripts and the Kubernetes manifest's commands, run as their
// schedulers would run them), merged and compared byte for byte with one run over the whole
// list; the merge's refusals; the usage errors; the recipes' syntax.
#include "cliharness.h"
#include "pdffixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfFixtures;

namespace {

// A run's outcome. status stays -1 when the process did not start, did not finish in time or did
// not exit normally; otherwise it is the exit code. out and err are the raw bytes.
struct Ran {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The recipes, as their schedulers run them.
enum class Recipe { ParallelSsh, ParallelSshTransfer, Slurm, Kubernetes };

// runShards' task list 1 to 4 and its SLURM_ARRAY_TASK_COUNT=4 repeat this number, so all three
// must change together.
const int Shards = 4;

// The words of a command line written with single spaces.
QStringList words(const QString &line) {
    // Each single space splits, so a doubled space would give an empty word; the rows of
    // usageErrors_data therefore keep single spaces.
    return line.split(QLatin1Char(' '));
}

QString sourceFile(const QString &relative) {
    // TESSALINE_SOURCE_DIR is a string literal, joined with "/" at compile time.
    return QStringLiteral(TESSALINE_SOURCE_DIR "/") + relative;
}

} // namespace

class TestShards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. It builds the fixtures in m_dir, which every later test names by
    // relative path.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The suite needs GNU parallel, which scripts/install-deps installs: no quiet skip.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("parallel")).isEmpty(),
                 "GNU parallel is not installed (scripts/install-deps installs it)");
        // manifests() needs python3 to parse the YAML.
        QVERIFY2(!python().isEmpty(), "python3 is not installed");

        // A few PDFs, copied to 200 names: texts with lines shared across files and pages (the
        // duplicates a merge must drop across shards), each file's own line (so the order
        // shows), pieces between BEGIN and END; a protected, a broken and a scanned file.
        const QString pdfs = path(QStringLiteral("pdfs"));
        QVERIFY(QDir().mkpath(pdfs));
        // Each kind is a two-page PDF. Page one holds its own "kind n" line, "shared line" twice
        // and a BEGIN...END piece; page two holds "shared line" and "BEGIN common END tail".
        const int kinds = 6;
        for (int kind = 0; kind < kinds; ++kind) {
            const QString n = QString::number(kind);
            writeTextPdf(
                path(QStringLiteral("kind-%1.pdf").arg(kind)),
                std::vector<QStringList>{
                    {QStringLiteral("kind ") + n, QStringLiteral("shared line"),
                     QStringLiteral("BEGIN piece ") + n + QStringLiteral(" END"),
                     QStringLiteral("shared line")},
                    {QStringLiteral("shared line"), QStringLiteral("BEGIN common END tail")}});
        }
        // plain.pdf exists only as the source for locked.pdf, with user password "user" and owner
        // password "owner".
        writeTextPdf(path(QStringLiteral("plain.pdf")), QStringList{QStringLiteral("shared line")});
        writeProtectedPdf(path(QStringLiteral("plain.pdf")), path(QStringLiteral("locked.pdf")),
                          QStringLiteral("user"), QStringLiteral("owner"));
        writeFile(path(QStringLiteral("broken.pdf")), "%PDF-1.4\nthis is no PDF at all\n");
        writeImagePdf(path(QStringLiteral("scan.pdf")));
        QStringList list;
        // Name i is zero-padded to three digits and copies kind i % 6 unless a rule swaps in a
        // special file, tested in this order: i=5 gives 5 % 23 == 5, so locked; i=7 misses that
        // rule but 7 % 29 == 7, so broken; i=11 misses both but 11 % 37 == 11, so scan; i=28 gives
        // 28 % 23 == 5, so locked again.
        for (int i = 0; i < 200; ++i) {
            const QString name = QStringLiteral("pdfs/%1.pdf").arg(i, 3, 10, QLatin1Char('0'));
            QString copied = QStringLiteral("kind-%1.pdf").arg(i % kinds);
            if (i % 23 == 5)
                copied = QStringLiteral("locked.pdf");
            else if (i % 29 == 7)
                copied = QStringLiteral("broken.pdf");
            else if (i % 37 == 11)
                copied = QStringLiteral("scan.pdf");
            // Entry 150 names a file that is never created, so the list keeps 200 entries and one
            // of them cannot be read; pdfs/150.pdf is never written.
            if (i == 150) {
                list << QStringLiteral("pdfs/missing.pdf");
                continue;
            }
            // QFile::copy does not overwrite an existing file, so this relies on m_dir being new.
            QVERIFY(QFile::copy(path(copied), path(name)));
            list << name;
        }
        // Paths relative to the test's folder, where every command runs: the transfer recipe
        // packs them so.
        writeFile(path(QStringLiteral("list.txt")), list.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

    // Every shard run as a recipe runs it, merged, prints what one run over the whole list
    // prints: the same bytes on standard output, the same final message, the same status.
    void theMergeIsTheWholeRun_data() {
        // recipe picks how the shards run, options go both to the shards and to the whole run, and
        // each entry of forms is given only to the merge and the whole run and is compared on its
        // own.
        QTest::addColumn<Recipe>("recipe");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QStringList>>("forms");
        const QStringList between{QStringLiteral("--mode"),  QStringLiteral("between"),
                                  QStringLiteral("--start"), QStringLiteral("BEGIN"),
                                  QStringLiteral("--end"),   QStringLiteral("END")};
        // Plain rows, then --json and --jsonl, all merged from the single file the parallel-ssh
        // recipe writes.
        QTest::newRow("rows, --json and --jsonl")
            << Recipe::ParallelSsh << QStringList()
            << QList<QStringList>{{}, {QStringLiteral("--json")}, {QStringLiteral("--jsonl")}};
        // The manifest's own options: --source-column --page-column.
        QTest::newRow("source and page columns")
            << Recipe::Kubernetes
            << QStringList{QStringLiteral("--source-column"), QStringLiteral("--page-column")}
            << QList<QStringList>{
                   {}, {QStringLiteral("--json")}, {QStringLiteral("--clipboard-text")}};
        // With --keep-duplicates the shared lines stay, so the merge must keep them in the whole
        // run's order as well.
        QTest::newRow("keep duplicates")
            << Recipe::Slurm << QStringList{QStringLiteral("--keep-duplicates")}
            << QList<QStringList>{{}, {QStringLiteral("--jsonl")}};
        // The between mode with BEGIN and END, run through the recipe that packs each shard's
        // files to send them.
        QTest::newRow("between") << Recipe::ParallelSshTransfer << between
                                 << QList<QStringList>{{}, {QStringLiteral("--json")}};
    }
    void theMergeIsTheWholeRun() {
        QFETCH(Recipe, recipe);
        QFETCH(QStringList, options);
        QFETCH(QList<QStringList>, forms);
        // Each run of characters that are not lowercase letters becomes "-"; for example "rows,
        // --json and --jsonl" becomes "rows-json-and-jsonl", giving each row a folder of its own.
        const QString results =
            path(QString::fromLatin1(QTest::currentDataTag())
                     .replace(QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral("-")));
        QVERIFY(QDir().mkpath(results));
        const QStringList outputs = runShards(recipe, options, results);
        // runShards reports a failed recipe through QVERIFY inside a lambda, which only leaves the
        // lambda; this line stops the test there.
        QVERIFY(!QTest::currentTestFailed());
        for (const QString &output : outputs)
            QVERIFY2(QFileInfo(output).size() > 0, qPrintable(output));

        // The merge is given only the form, never options: the test expects the shard-time options
        // to come from the shard outputs themselves.
        for (const QStringList &form : forms) {
            const Ran whole =
                cli(QStringList{QStringLiteral("--files-from"), QStringLiteral("list.txt")} +
                    options + form);
            // Some files are not read: status 1, and the final message names them.
            QCOMPARE(whole.status, 1);
            QVERIFY(whole.err.contains("The following files could not be read:"));
            // This keeps two empty outputs from passing the comparison below.
            QVERIFY(whole.out.size() > 100);
            const Ran merged = cli(QStringList{QStringLiteral("--merge")} + outputs + form);
            QCOMPARE(merged.status, whole.status);
            QCOMPARE(merged.err, whole.err);
            // QVERIFY2 prints the form on failure instead of both large outputs.
            QVERIFY2(merged.out == whole.out, qPrintable(form.join(QLatin1Char(' '))));
        }
        // slurm-merge.sbatch gets the results folder and a target file; its rows must equal the
        // whole run with the options and no output form.
        if (recipe == Recipe::Slurm) {
            // The merge job of the recipe writes the rows where it is told.
            const Ran job = run(QStringLiteral("bash"),
                                {sourceFile(QStringLiteral("docs/cluster/slurm-merge.sbatch")),
                                 results, path(QStringLiteral("merged.tsv"))});
            QCOMPARE(job.status, 0);
            QCOMPARE(readAll(path(QStringLiteral("merged.tsv"))),
                     cli(QStringList{QStringLiteral("--files-from"), QStringLiteral("list.txt")} +
                         options)
                         .out);
        }
        // An empty index makes runManifest run the merge Job's command once, not once per pod.
        if (recipe == Recipe::Kubernetes) {
            // The merge Job, with the manifest's own output options (--json).
            const Ran job =
                runManifest(QStringLiteral("kubernetes-merge.yaml"),
                            {{QStringLiteral("RESULTS"), results},
                             {QStringLiteral("MERGED"), path(QStringLiteral("merged.json"))}},
                            QString());
            QCOMPARE(job.status, 0);
            const QByteArray merged = readAll(path(QStringLiteral("merged.json")));
            QCOMPARE(merged, cli(QStringList{QStringLiteral("--files-from"),
                                             QStringLiteral("list.txt"), QStringLiteral("--json")} +
                                 options)
                                 .out);
            // The header shows 3 columns: the two column options add to the single "Results"
            // column a plain shard declares.
            QCOMPARE(QJsonDocument::fromJson(merged)
                         .object()[QStringLiteral("columns")]
                         .toArray()
                         .size(),
                     3);
        }
    }

    // Shards of the same list read by one run each: a shard's output, its head and end lines,
    // the merge of all of them read from standard input, and a shard left without a file.
    void aShortListLeavesAShardEmpty() {
        // Shard K of N takes the list entries at positions K-1, K-1+N and so on. With 3 files and
        // 4 shards, shards 1 to 3 get one file each and shard 4 gets none.
        const QString list = writeList(QStringLiteral("short.txt"), 3);
        const QStringList outputs = shardsOf(list, {}, QStringLiteral("short"));
        // The output ends in a newline, so splitting gives its 4 lines plus a trailing empty
        // piece.
        const QList<QByteArray> lines = readAll(outputs[3]).split('\n');
        QCOMPARE(lines.size(), 5);
        // The head line gives the shard as k/n, the whole list's file count (3, not the shard's 0)
        // and a sha256 of the list.
        QVERIFY(lines[0].startsWith("{\"shard\":{\"k\":4,\"n\":4,\"files\":3,\"list\":\"sha256:"));
        QCOMPARE(lines[1], QByteArray("{\"columns\":[\"Results\"]}"));
        QCOMPARE(lines[2], QByteArray("{\"message\":\"Done.\"}"));
        QCOMPARE(lines[3], QByteArray("{\"end\":{\"k\":4,\"n\":4,\"rows\":0,\"failures\":0}}"));
        // The rows carry their file's position in the whole list.
        QVERIFY(readAll(outputs[1]).contains("{\"row\":[\"kind 1\"],\"at\":1}\n"));

        const Ran whole = cli({QStringLiteral("--files-from"), list});
        QCOMPARE(whole.status, 0);
        QByteArray all;
        for (const QString &output : outputs)
            all += readAll(output);
        // "-" makes the merge read the four outputs, concatenated, from standard input.
        const Ran merged = cli({QStringLiteral("--merge"), QStringLiteral("-")}, all);
        QCOMPARE(merged.status, 0);
        QCOMPARE(merged.out, whole.out);
        // All three files are read, so the final message is only "Done." and the status is 0.
        QCOMPARE(merged.err, QByteArray("Done.\n"));
    }

    // --list prints the shard's part of the list, which the transfer recipe packs.
    void aShardListsItsFiles() {
        const QString list = writeList(QStringLiteral("eight.txt"), 8);
        const Ran listed = cli({QStringLiteral("--shard"), QStringLiteral("2/3"),
                                QStringLiteral("--list"), QStringLiteral("--files-from"), list});
        QCOMPARE(listed.status, 0);
        // Shard 2 of 3 takes positions 1, 4 and 7, every third entry starting at index K-1.
        QCOMPARE(listed.out, QByteArray("pdfs/001.pdf\npdfs/004.pdf\npdfs/007.pdf\n"));
    }

    // Inputs that are not the shards of one run are refused before anything is printed.
    void refusals_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a missing shard")
            << QStringLiteral("missing") << QStringLiteral("shard 3/4 is missing");
        QTest::newRow("a shard given twice")
            << QStringLiteral("twice") << QStringLiteral("shard 1/4 is given twice");
        QTest::newRow("mixed options")
            << QStringLiteral("options") << QStringLiteral("were run with different options");
        QTest::newRow("another list")
            << QStringLiteral("list") << QStringLiteral("are of different lists of files");
        QTest::newRow("another number of shards")
            << QStringLiteral("count") << QStringLiteral("different numbers of parts");
        QTest::newRow("no end line")
            << QStringLiteral("no end") << QStringLiteral("is cut short: it has no end line");
        QTest::newRow("cut in a line")
            << QStringLiteral("cut") << QStringLiteral("is cut short: its last line has no end");
        QTest::newRow("a row lost")
            << QStringLiteral("lost row") << QStringLiteral("is cut short: its end line counts");
        QTest::newRow("no shard") << QStringLiteral("plain")
                                  << QStringLiteral("is not the head line of a --shard output");
        QTest::newRow("a stopped shard")
            << QStringLiteral("stopped") << QStringLiteral("is cut short: it has no end line");
    }
    void refusals() {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        const QString list = writeList(QStringLiteral("eight.txt"), 8);
        // m_eight survives across data rows, so the four shard outputs of eight.txt are computed
        // in the first row and reused.
        if (m_eight.isEmpty())
            m_eight = shardsOf(list, {}, QStringLiteral("eight"));
        QStringList inputs = m_eight;
        const QString changed = path(QStringLiteral("changed.jsonl"));
        // Removing the file keeps the previous row's changed.jsonl from lingering.
        QFile::remove(changed);
        if (change == QStringLiteral("missing")) {
            // Dropping index 2 loses shard 3/4.
            inputs.removeAt(2);
        } else if (change == QStringLiteral("twice")) {
            inputs << inputs[0];
        } else if (change == QStringLiteral("options")) {
            // A second shard run with --keep-duplicates; its file name carries the option, so it
            // does not overwrite the m_eight output.
            inputs[1] = shardOutput(list, 2, 4, {QStringLiteral("--keep-duplicates")});
        } else if (change == QStringLiteral("list")) {
            inputs[1] = shardOutput(writeList(QStringLiteral("seven.txt"), 7), 2, 4, {});
        } else if (change == QStringLiteral("count")) {
            // Shard 4 of 5 takes the place of shard 4 of 4.
            inputs[3] = shardOutput(list, 4, 5, {});
        } else if (change == QStringLiteral("stopped")) {
            // What a shard prints when it is stopped: its message says so, and no end follows.
            QByteArray text = readAll(inputs[1]);
            // Cutting at the last message line drops "Done." and the end line after it.
            text.truncate(text.lastIndexOf("{\"message\""));
            writeFile(changed, text + "{\"message\":\"Stopped.\"}\n");
            inputs[1] = changed;
        } else if (change == QStringLiteral("plain")) {
            // A plain --jsonl run, without --shard, has no shard head line.
            const Ran plain =
                cli({QStringLiteral("--jsonl"), QStringLiteral("--files-from"), list});
            writeFile(changed, plain.out);
            inputs[0] = changed;
        } else {
            QByteArray text = readAll(inputs[1]);
            // Each shard output ends with its end line, whose object closes with "}}".
            QVERIFY(text.endsWith("}}\n"));
            if (change == QStringLiteral("no end"))
                text.truncate(text.lastIndexOf("{\"end\""));
            else if (change == QStringLiteral("cut"))
                text.chop(10);
            else
                text.remove(text.indexOf("{\"row\""), text.indexOf('\n', text.indexOf("{\"row\"")) -
                                                          text.indexOf("{\"row\"") + 1);
            writeFile(changed, text);
            inputs[1] = changed;
        }
        const Ran merged = cli(QStringList{QStringLiteral("--merge")} + inputs);
        QCOMPARE(merged.status, 2);
        QCOMPARE(merged.out, QByteArray());
        QVERIFY2(merged.err.startsWith("tessaline-cli: cannot merge: "), merged.err.constData());
        QVERIFY2(merged.err.contains(reason.toUtf8()), merged.err.constData());
        // The refusal is a single line on standard error, with nothing on standard output.
        QCOMPARE(merged.err.count('\n'), 1);
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("K is 0") << words(QStringLiteral("--shard 0/4 --jsonl a.pdf"))
                                << QStringLiteral(
                                       "--shard takes K/N, whole numbers with 1 <= K <= N");
        QTest::newRow("K above N") << words(QStringLiteral("--shard 5/4 --jsonl a.pdf"))
                                   << QStringLiteral("--shard takes K/N");
        QTest::newRow("no N") << words(QStringLiteral("--shard 2 --jsonl a.pdf"))
                              << QStringLiteral("--shard takes K/N");
        QTest::newRow("not numbers") << words(QStringLiteral("--shard a/b --jsonl a.pdf"))
                                     << QStringLiteral("--shard takes K/N");
        QTest::newRow("shard without --jsonl")
            << words(QStringLiteral("--shard 1/4 a.pdf"))
            << QStringLiteral("--shard prints --jsonl for --merge");
        QTest::newRow("shard with --json")
            << words(QStringLiteral("--shard 1/4 --jsonl --json a.pdf"))
            << QStringLiteral("--json does not go with --shard: give it to --merge");
        QTest::newRow("shard with an export")
            << words(QStringLiteral("--shard 1/4 --jsonl --save-spaced x.txt a.pdf"))
            << QStringLiteral("--save-spaced does not go with --shard");
        QTest::newRow("merge without inputs")
            << words(QStringLiteral("--merge"))
            << QStringLiteral("--merge needs the shards' outputs");
        QTest::newRow("merge with a mode")
            << words(QStringLiteral("--merge --mode between s.jsonl"))
            << QStringLiteral("--mode does not go with --merge");
        QTest::newRow("merge with the columns")
            << words(QStringLiteral("--merge --source-column s.jsonl"))
            << QStringLiteral("--source-column does not go with --merge");
        QTest::newRow("merge of a shard") << words(QStringLiteral("--merge --shard 1/2 s.jsonl"))
                                          << QStringLiteral("--shard does not go with --merge");
        QTest::newRow("standard input twice")
            << words(QStringLiteral("--merge - -"))
            << QStringLiteral("--merge reads standard input once");
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        // runCliInProcess runs the command line inside this process and returns the output as
        // QString, unlike the byte-based Ran.
        const CliOutcome o = runCliInProcess(arguments);
        QCOMPARE(o.status, 2);
        QCOMPARE(o.out, QString());
        // Every usage error starts with the program's prefix and the reason and ends with the hint
        // to run --help.
        QVERIFY2(o.err.startsWith(QStringLiteral("tessaline-cli: ") + reason), qPrintable(o.err));
        QVERIFY(
            o.err.endsWith(QStringLiteral("Try 'tessaline-cli --help' for more information.\n")));
    }

    // The recipes parse as what they are, and say what the test runs.
    void theRecipesAreWellFormed() {
        for (const QString &script :
             {QStringLiteral("slurm-shards.sbatch"), QStringLiteral("slurm-merge.sbatch"),
              QStringLiteral("parallel-ssh.sh")}) {
            // bash -n parses a script without running it.
            const Ran checked =
                run(QStringLiteral("bash"), {QStringLiteral("-n"), cluster(script)});
            QVERIFY2(checked.status == 0, checked.err.constData());
        }
        const QByteArray shards = readAll(cluster(QStringLiteral("slurm-shards.sbatch")));
        // runShards sets exactly these Slurm variables, so these strings tie the script to what
        // the test runs.
        QVERIFY(shards.contains("--shard \"$shard\" --jsonl"));
        QVERIFY(shards.contains("shard=$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT"));
        QVERIFY(shards.contains("#SBATCH --cpus-per-task="));
        QVERIFY(readAll(cluster(QStringLiteral("slurm-merge.sbatch")))
                    .contains("sbatch --dependency=afterok:$shards slurm-merge.sbatch"));

        // YAML as Kubernetes reads it: two Jobs, the shards' Indexed with as many completions as
        // the command's SHARDS.
        const QJsonArray documents = manifests();
        QCOMPARE(documents.size(), 2);
        const QJsonObject shardJob = documents[0].toObject();
        QCOMPARE(shardJob[QStringLiteral("kind")].toString(), QStringLiteral("Job"));
        QCOMPARE(shardJob[QStringLiteral("apiVersion")].toString(), QStringLiteral("batch/v1"));
        const QJsonObject jobBody = shardJob[QStringLiteral("spec")].toObject();
        QCOMPARE(jobBody[QStringLiteral("completionMode")].toString(), QStringLiteral("Indexed"));
        const QJsonObject container = containerOf(shardJob);
        // completions is compared as text with the SHARDS value in the container's env.
        QCOMPARE(QString::number(jobBody[QStringLiteral("completions")].toInt()),
                 environmentOf(container).value(QStringLiteral("SHARDS")));
        // The Job index counts from 0 while --shard K counts from 1, hence the + 1.
        QVERIFY(container[QStringLiteral("args")].toArray()[0].toString().contains(
            QStringLiteral("JOB_COMPLETION_INDEX + 1")));
        QCOMPARE(documents[1].toObject()[QStringLiteral("kind")].toString(), QStringLiteral("Job"));
        QVERIFY(containerOf(documents[1].toObject())[QStringLiteral("args")]
                    .toArray()[0]
                    .toString()
                    .contains(QStringLiteral("tessaline-cli --merge")));
    }

private:
    // Every relative name resolves inside m_dir, the folder each command also runs in.
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // The system's Python, which has the YAML parser install-deps installs; another on PATH may
    // not.
    static QString python() {
        // /usr/bin comes first; other folders on PATH are searched only when it has no python3. An
        // empty result means none was found.
        const QString system =
            QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3"))
                                : system;
    }
    static QString cluster(const QString &name) {
        return sourceFile(QStringLiteral("docs/cluster/") + name);
    }
    static QByteArray readAll(const QString &file) {
        QFile in(file);
        // A file that cannot be opened reads as empty bytes, so the caller's comparison fails
        // rather than this helper.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The programs run in the test's folder, with the built tessaline-cli first on PATH, as
    // the package puts it on the nodes.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Putting the built CLI's folder first on PATH means scripts that call tessaline-cli by
        // name run this build.
        environment.insert(QStringLiteral("PATH"),
                           QFileInfo(QStringLiteral(TESSALINE_CLI)).absolutePath() +
                               QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        // TESSALINE_CACHE points into m_dir, so runs share a cache only within this test.
        environment.insert(QStringLiteral("TESSALINE_CACHE"), path(QStringLiteral("cache")));
        return environment;
    }
    Ran run(const QString &program, const QStringList &arguments,
            const QByteArray &input = QByteArray(),
            const QProcessEnvironment &extra = QProcessEnvironment()) const {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        QProcessEnvironment environment = this->environment();
        // extra is applied last, so its values replace the inherited ones of the same name.
        for (const QString &name : extra.keys())
            environment.insert(name, extra.value(name));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        Ran ran;
        // A process that cannot start returns status -1 with no output.
        if (!process.waitForStarted())
            return ran;
        process.write(input);
        // Closing the write channel gives the child end of file on standard input, even when input
        // is empty.
        process.closeWriteChannel();
        // The wait lasts at most 600000 ms, ten minutes; on timeout the status stays -1 and no
        // output is read.
        if (!process.waitForFinished(600000))
            return ran;
        // A crash counts as -1 rather than as its exit code.
        ran.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        ran.out = process.readAllStandardOutput();
        ran.err = process.readAllStandardError();
        return ran;
    }
    // TESSALINE_CLI is the built program's path.
    Ran cli(const QStringList &arguments, const QByteArray &input = QByteArray()) const {
        return run(QStringLiteral(TESSALINE_CLI), arguments, input);
    }

    // A list of the first count PDFs.
    QString writeList(const QString &name, int count) const {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("pdfs/%1.pdf\n").arg(i, 3, 10, QLatin1Char('0')).toUtf8();
        writeFile(path(name), text);
        // The name returned is relative; every command runs in m_dir, so it resolves.
        return name;
    }
    // One shard's output, written to a file of its own.
    QString shardOutput(const QString &list, int k, int n, const QStringList &options) const {
        // For example list "eight.txt", k=2, n=4 and {"--keep-duplicates"} give
        // "eight.txt-2-of-4--keep-duplicates.jsonl", so reruns with other lists, counts or options
        // keep the cached m_eight files.
        const QString output = path(QStringLiteral("%1-%2-of-%3%4.jsonl")
                                        .arg(list)
                                        .arg(k)
                                        .arg(n)
                                        .arg(options.join(QString())));
        const Ran ran =
            cli(QStringList{QStringLiteral("--shard"), QStringLiteral("%1/%2").arg(k).arg(n),
                            QStringLiteral("--jsonl"), QStringLiteral("--files-from"), list} +
                options);
        // The status is not checked: whatever the shard printed is kept, and the merge judges it.
        writeFile(output, ran.out);
        return output;
    }
    QStringList shardsOf(const QString &list, const QStringList &options,
                         const QString &name) const {
        QStringList outputs;
        for (int k = 1; k <= Shards; ++k)
            outputs << shardOutput(list, k, Shards, options);
        Q_UNUSED(name)
        return outputs;
    }

    // Runs the 4 shards of list.txt with options as the recipe does, two at a time with GNU
    // parallel; the outputs the merge reads.
    QStringList runShards(Recipe recipe, const QStringList &options, const QString &results) {
        // In GNU parallel, ":::" starts a list of arguments; each one becomes a job with {}
        // replaced by it.
        const QStringList tasks{QStringLiteral(":::"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("3"), QStringLiteral("4")};
        QStringList outputs;
        for (int k = 1; k <= Shards; ++k)
            outputs << results + QStringLiteral("/shard-%1.jsonl").arg(k);
        switch (recipe) {
        case Recipe::ParallelSsh:
        case Recipe::ParallelSshTransfer: {
            QProcessEnvironment extra;
            // GNU parallel treats ":" as the local machine, so the SSH recipe runs here with two
            // shards at once.
            extra.insert(QStringLiteral("HOSTS"), QStringLiteral(":"));
            extra.insert(QStringLiteral("AT_ONCE"), QStringLiteral("2"));
            if (recipe == Recipe::ParallelSshTransfer)
                extra.insert(QStringLiteral("TRANSFER"), QStringLiteral("1"));
            const QString output = results + QStringLiteral("/shards.jsonl");
            const Ran ran =
                run(QStringLiteral("bash"),
                    QStringList{cluster(QStringLiteral("parallel-ssh.sh")), QString::number(Shards),
                                QStringLiteral("list.txt"), output} +
                        options,
                    {}, extra);
            // QVERIFY returns from the enclosing function, and this one returns a list, so the
            // check runs in an immediately called lambda; the caller then looks at
            // currentTestFailed.
            [&] { QVERIFY2(ran.status == 0, ran.err.constData()); }();
            // The shards one after the other, in one file.
            return {output};
        }
        case Recipe::Slurm: {
            // As the array's tasks run: the script with the task's number and the array's size.
            const Ran ran =
                run(QStringLiteral("parallel"),
                    QStringList{
                        QStringLiteral("--will-cite"), QStringLiteral("-j"), QStringLiteral("2"),
                        QStringLiteral("SLURM_ARRAY_TASK_ID={} SLURM_ARRAY_TASK_COUNT=4 bash ") +
                            cluster(QStringLiteral("slurm-shards.sbatch")) +
                            QStringLiteral(" list.txt ") + results + QLatin1Char(' ') +
                            options.join(QLatin1Char(' '))} +
                        tasks);
            [&] { QVERIFY2(ran.status == 0, ran.err.constData()); }();
            return outputs;
        }
        case Recipe::Kubernetes: {
            // The results and cache volumes map onto the test's folders, and each pod gets its
            // index in JOB_COMPLETION_INDEX.
            const Ran ran = runManifest(QStringLiteral("kubernetes-shards.yaml"),
                                        {{QStringLiteral("LIST"), QStringLiteral("list.txt")},
                                         {QStringLiteral("RESULTS"), results},
                                         {QStringLiteral("CACHE"), path(QStringLiteral("cache"))}},
                                        QStringLiteral("JOB_COMPLETION_INDEX"));
            [&] { QVERIFY2(ran.status == 0, ran.err.constData()); }();
            // The shard pods take their options from the manifest's OPTIONS, not from this row, so
            // the row's options must match the manifest for the comparison with the whole run to
            // mean anything.
            [&] {
                QCOMPARE(environmentOf(containerOf(manifests()[0].toObject()))
                             .value(QStringLiteral("OPTIONS")),
                         options.join(QLatin1Char(' ')));
            }();
            return outputs;
        }
        }
        // Reached by no Recipe value; it only ends the function after the switch.
        return {};
    }

    // Runs the command of a manifest's container with its environment, the volumes' paths
    // replaced by the test's folders: the pods of an Indexed Job two at a time with GNU parallel
    // when index names the variable of their index, else once.
    Ran runManifest(const QString &name, const QList<std::pair<QString, QString>> &volumes,
                    const QString &index) const {
        const QJsonArray documents = manifests();
        QJsonObject job;
        // The document is chosen by whether its metadata name contains "merge", matching the file
        // name. When several match, the last one wins; when none does, the job stays empty and the
        // command check below returns status -1.
        for (const QJsonValue document : documents) {
            if (name.contains(QStringLiteral("merge")) ==
                document.toObject()[QStringLiteral("metadata")]
                    .toObject()[QStringLiteral("name")]
                    .toString()
                    .contains(QStringLiteral("merge")))
                job = document.toObject();
        }
        const QJsonObject container = containerOf(job);
        QProcessEnvironment extra;
        const QMap<QString, QString> environment = environmentOf(container);
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            extra.insert(it.key(), it.value());
        // The volume paths are inserted after the manifest's env, so they replace any entry of the
        // same name.
        for (const auto &[variable, value] : volumes)
            extra.insert(variable, value);
        QStringList command;
        for (const QJsonValue part : container[QStringLiteral("command")].toArray())
            command << part.toString();
        for (const QJsonValue part : container[QStringLiteral("args")].toArray())
            command << part.toString();
        // command plus args must be exactly three words: a program, one argument and a script.
        if (command.size() != 3)
            return {};
        // The script travels in POD_COMMAND and appears as "$POD_COMMAND", so the shell that
        // parallel starts expands it and parallel never has to quote the script itself.
        extra.insert(QStringLiteral("POD_COMMAND"), command[2]);
        if (index.isEmpty())
            return run(command[0], command.mid(1), {}, extra);
        const int completions =
            job[QStringLiteral("spec")].toObject()[QStringLiteral("completions")].toInt();
        QStringList indexes{QStringLiteral(":::")};
        // For completions 4 this gives ":::" 0 1 2 3, one job per pod with its index set to that
        // value.
        for (int i = 0; i < completions; ++i)
            indexes << QString::number(i);
        return run(QStringLiteral("parallel"),
                   QStringList{QStringLiteral("--will-cite"), QStringLiteral("-j"),
                               QStringLiteral("2"),
                               index + QStringLiteral("={} ") + command[0] + QLatin1Char(' ') +
                                   command[1] + QStringLiteral(" \"$POD_COMMAND\"")} +
                       indexes,
                   {}, extra);
    }

    // The Kubernetes manifests' documents, as a YAML parser reads them.
    QJsonArray manifests() const {
        const Ran parsed =
            run(python(), {QStringLiteral("-c"),
                           QStringLiteral("import json, sys, yaml\n"
                                          "documents = []\n"
                                          "for name in sys.argv[1:]:\n"
                                          "    with open(name) as f:\n"
                                          "        documents += list(yaml.safe_load_all(f))\n"
                                          "print(json.dumps(documents))\n"),
                           cluster(QStringLiteral("kubernetes-shards.yaml")),
                           cluster(QStringLiteral("kubernetes-merge.yaml"))});
        if (parsed.status != 0)
            qWarning("%s", parsed.err.constData());
        // When parsing fails, the output is empty and parses to an empty array, so the checks that
        // use it fail.
        return QJsonDocument::fromJson(parsed.out).array();
    }
    static QJsonObject containerOf(const QJsonObject &job) {
        // The pod template's first container; a missing key along the way yields an empty object.
        return job[QStringLiteral("spec")]
            .toObject()[QStringLiteral("template")]
            .toObject()[QStringLiteral("spec")]
            .toObject()[QStringLiteral("containers")]
            .toArray()[0]
            .toObject();
    }
    static QMap<QString, QString> environmentOf(const QJsonObject &container) {
        QMap<QString, QString> environment;
        // Only literal "value" entries are read; an entry without one maps to an empty string, and
        // a repeated name keeps its last value.
        for (const QJsonValue variable : container[QStringLiteral("env")].toArray())
            environment.insert(variable[QStringLiteral("name")].toString(),
                               variable[QStringLiteral("value")].toString());
        return environment;
    }

    // Holds every fixture, shard output and result; QTemporaryDir removes it when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    // Shard outputs of eight.txt, filled once by the first refusals row.
    QStringList m_eight;
};

QTEST_MAIN(TestShards)
#include "tst_shards.moc"
