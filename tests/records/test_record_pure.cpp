// The spectrum's binary form and the store's addresses.
#include "records/record_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TEST(SpectrumBlob, FullScanIsCompactAndComesBackBitForBit)
{
    std::mt19937 noise(7);
    std::normal_distribution<float> jitter(0.0F, 0.02F);
    for (const std::size_t points : {0, 1, 20001}) {
        std::vector<float> wl, v;
        for (std::size_t i = 0; i < points; ++i) {
            wl.push_back(1260.0F + 0.004F * static_cast<float>(i));
            v.push_back(-40.0F + 30.0F * std::exp(-std::pow((static_cast<float>(i) - 9000.0F) / 800.0F, 2.0F)) + jitter(noise));
        }
        const QByteArray blob = encodeSpectrum(wl, v);
        std::vector<float> wlBack{1.0F}, vBack{2.0F};
        ASSERT_TRUE(decodeSpectrum(blob, wlBack, vBack)) << points;
        EXPECT_EQ(std::tie(wlBack, vBack), std::tie(wl, v)) << points;  // no NaN or -0 here: equal is bit for bit
        EXPECT_LT(blob.size(), 110'000) << blob.size();  // 20001 pairs of floats are 160 000 bytes raw
    }
}

TEST(SpectrumBlob, DamagedOrForeignBlobsAreRefused)
{
    const QByteArray good = encodeSpectrum({1.0F, 2.0F, 3.0F}, {4.0F, 5.0F, 6.0F});
    QByteArray wrongCount = good;
    wrongCount[4] = 4;  // claims four wavelengths
    const QByteArray cases[] = {QByteArray(), QByteArray("VXS1"), good.left(good.size() - 3), wrongCount,
                                QByteArray("PNG\x89") + good.mid(4)};
    for (const QByteArray& blob : cases) {
        std::vector<float> wl{9.0F}, v{9.0F};
        EXPECT_FALSE(decodeSpectrum(blob, wl, v)) << blob.toHex().left(40).toStdString();
        EXPECT_TRUE(wl.empty() && v.empty());
    }
}

TEST(StoreAddress, UrlsAndPathsAreReadOrRefusedWithAReason)
{
    using E = StoreLocation::Engine;
    struct Case { const char *text, *host; int port; const char *user, *password, *database, *path; };
    const Case cases[] = {
        {"postgresql://bench@dbhost/vxm", "dbhost", 5432, "bench", "", "vxm", ""},
        {"postgres://op:p%40ss@10.0.0.5:6543/line2", "10.0.0.5", 6543, "op", "p@ss", "line2", ""},
        {"postgresql://dbhost", "dbhost", 5432, "", "", "postgres", ""},
        {"postgresql://bench@dbhost", "dbhost", 5432, "bench", "", "bench", ""},
        {"sqlite:///var/lib/vxm/records.sqlite", "", 5432, "", "", "", "/var/lib/vxm/records.sqlite"},
        {"/home/op/records.sqlite", "", 5432, "", "", "", "/home/op/records.sqlite"},
        {"  relative.sqlite ", "", 5432, "", "", "", "relative.sqlite"},
    };
    for (const char* text : {"", "postgresql://bench@/vxm", "postgresql://dbhost:port/vxm", "postgresql://dbhost:0/vxm",
                             "postgresql://dbhost/vxm/extra", "mysql://dbhost/vxm", "sqlite://host/file.sqlite",
                             "postgresql://bad host/vxm"}) {
        StoreError error;
        EXPECT_FALSE(parseStoreLocation(QString::fromUtf8(text), &error)) << text;
        EXPECT_EQ(error.problem, StoreProblem::MalformedUrl) << text;
        EXPECT_FALSE(error.detail.isEmpty()) << text;
    }
    for (const Case& c : cases) {
        const auto where = parseStoreLocation(QString::fromUtf8(c.text));
        ASSERT_TRUE(where) << c.text;
        const auto u = [](const char* s) { return QString::fromUtf8(s); };
        EXPECT_EQ(std::tie(where->engine, where->host, where->port, where->user, where->password, where->database, where->path),
                  std::make_tuple(*c.path ? E::SQLite : E::PostgreSQL, u(c.host), c.port, u(c.user), u(c.password),
                                  u(c.database), u(c.path)))
            << c.text;
    }
    // Messages never show a password.
    EXPECT_EQ(displayTarget(QStringLiteral("postgresql://op:secret@db:5433/x")), QStringLiteral("postgresql://op:***@db:5433/x"));
    EXPECT_EQ(displayTarget(QStringLiteral("postgresql://op@db/x")), QStringLiteral("postgresql://op@db/x"));
}

}  // namespace
