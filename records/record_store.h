#pragma once
// The records on a database through Qt SQL: an SQLite file or a PostgreSQL server, one schema,
// migrated to the current version when opened. One store is one connection and is used from the
// thread that opened it only (a Qt SQL rule).

#include "records/measurement_record.h"
#include "records/record_statistics.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// Where the records go, parsed from a URL or a file path:
//   postgresql://user:password@host:port/dbname (postgres:// too; all but the host optional),
//   sqlite:///absolute/path.sqlite, or a plain file path for SQLite.
struct StoreLocation {
    enum class Engine { SQLite, PostgreSQL };
    Engine engine = Engine::SQLite;
    QString path;                   // SQLite
    QString host;                   // PostgreSQL
    int port = 5432;
    QString user;
    QString password;
    QString database;

    // For messages: the URL without its password.
    QString display() const;
};

// Why a store cannot be used, for the message that names the cause.
enum class StoreProblem {
    None,
    MalformedUrl,       // the URL cannot be read
    DriverMissing,      // the Qt SQL driver of the engine is not installed
    Unreachable,        // no server answers, or the connection was lost
    AccessDenied,       // wrong user or password
    NoDatabase,         // the server has no such database
    SchemaVersion,      // the database holds records of another schema version
    ReadOnly,           // the file or database cannot be written
    Failed,             // anything else, the driver's text in the detail
    Refused,            // the store refuses this record for good (a constraint, a value a column
                        // cannot hold): sending it again cannot help
};

struct StoreError {
    StoreProblem problem = StoreProblem::None;
    QString detail;                 // the driver's or parser's text
    explicit operator bool() const { return problem != StoreProblem::None; }
};

// A URL or file path; MalformedUrl with the reason in the detail when it cannot be read.
std::optional<StoreLocation> parseStoreLocation(const QString& urlOrPath, StoreError* error = nullptr);

// A URL or path for a message: a password in it is replaced by "***".
QString displayTarget(const QString& urlOrPath);

// The Qt SQL connection `name` to `where`, not yet open: its driver, address and login, and how
// long it waits for a server or a lock. Whoever adds it removes it (QSqlDatabase::removeDatabase).
QSqlDatabase addStoreConnection(const StoreLocation& where, const QString& name);

// The schema version this program writes.
inline constexpr int kRecordSchemaVersion = 3;

// A recipe as published to the store: a record names it by name, revision and hash.
struct StoredRecipe {
    QString name;
    int revision = 0;
    QString hash;
    QString text;

    friend bool operator==(const StoredRecipe&, const StoredRecipe&) = default;
};

class RecordStore {
public:
    RecordStore();
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Connects and migrates, up to `schemaVersion` (an older one only for tests and benchmarks
    // that make a store as an earlier program left it); any earlier connection is closed first.
    StoreError open(const StoreLocation& where, int schemaVersion = kRecordSchemaVersion);
    StoreError open(const QString& urlOrPath);
    void close();
    bool isOpen() const;
    const StoreLocation& location() const { return where_; }
    // The last failure of any call; None after a success.
    const StoreError& lastError() const { return error_; }

    // Stores the record in one transaction and returns its id; a record whose uid is already
    // stored is not stored again and its existing id is returned.
    std::optional<std::int64_t> insert(const MeasurementRecord& record);
    // Newest first.
    std::vector<RecordSummary> list(const RecordFilter& filter);
    std::int64_t count(const RecordFilter& filter);
    std::optional<MeasurementRecord> load(std::int64_t id);
    bool remove(std::int64_t id);
    // The oldest records' ids, oldest first (the spool's order of sending).
    std::vector<std::int64_t> oldestIds(int limit);
    // Distinct host names on record, sorted.
    QStringList benches();

    // Stores the recipe's text under its name and revision. Publishing the same text again is
    // accepted; another text under a published name and revision is refused (false, Failed).
    bool publishRecipe(const QString& name, int revision, const QString& hash, const QString& text);
    // The newest revision of every recipe, by name.
    std::vector<StoredRecipe> newestRecipes();
    // The newest revision of the recipe; none when it was never published.
    std::optional<StoredRecipe> loadRecipe(const QString& name);

    // The yield, each figure's aggregates and the failures of the records `filter` selects
    // (its limit is ignored), from the figure rows, never the spectra.
    LineStatistics statistics(const RecordFilter& filter);
    // One figure's values in time order, for the run chart and the histogram.
    std::vector<FigureValue> figureValues(const RecordFilter& filter, int port, int channel, const QString& figure);
    // Sums every figure series again from the figure rows, after rows were written past the store.
    bool resummarize();

    // Retention: deletes the spectra of records measured before `before`, `batch` per transaction so
    // that writers wait at most one batch; the records and their figures stay. The number deleted,
    // none on a failure (what was deleted before it stays deleted).
    std::optional<std::int64_t> pruneSpectra(const QDateTime& before, int batch = 500);

private:
    StoreError fail(StoreProblem problem, const QString& detail);
    StoreError migrate(int schemaVersion);
    // Sums the stale series again from their rows (all series when `all`); false on a failure.
    bool refreshSeries(bool all);

    QString connection_;
    StoreLocation where_;
    StoreError error_;
};
