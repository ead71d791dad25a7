// The embedded DuckDB: the expected release, and the Turkish collation with extension
// loading switched off.
#include <duckdb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DuckDb, SurumVeTurkceSiralama) {
  EXPECT_STREQ(duckdb_library_version(), "v1.5.5");

  duckdb_config ayar;
  ASSERT_EQ(duckdb_create_config(&ayar), DuckDBSuccess);
  // With auto-install and auto-load off, COLLATE tr has to come from what is already built into
  // the library; the query fails rather than fetching an extension.
  duckdb_set_config(ayar, "autoinstall_known_extensions", "false");
  duckdb_set_config(ayar, "autoload_known_extensions", "false");
  duckdb_database db;
  char* hata = nullptr;
  // A null path opens an in-memory database, so the test leaves no file behind.
  ASSERT_EQ(duckdb_open_ext(nullptr, &db, ayar, &hata), DuckDBSuccess) << (hata ? hata : "");
  duckdb_destroy_config(&ayar);
  duckdb_connection con;
  ASSERT_EQ(duckdb_connect(db, &con), DuckDBSuccess);

  duckdb_result r;
  ASSERT_EQ(duckdb_query(con,
                         "SELECT x FROM (VALUES ('İ'), ('i'), ('I'), ('ı'), ('ç'), ('c')) t(x) "
                         "ORDER BY x COLLATE tr",
                         &r),
            DuckDBSuccess)
      << duckdb_result_error(&r);
  std::vector<std::string> sira;
  for (idx_t i = 0; i < duckdb_row_count(&r); ++i) {
    // Each value comes back as a string the caller owns, so it is copied and then released with
    // duckdb_free.
    char* v = duckdb_value_varchar(&r, 0, i);
    sira.emplace_back(v);
    duckdb_free(v);
  }
  duckdb_destroy_result(&r);
  // Under tr, c comes before ç, and dotless ı/I come before dotted i/İ, with lowercase first
  // within each letter.
  EXPECT_EQ(sira, (std::vector<std::string>{"c", "ç", "ı", "I", "i", "İ"}));
  duckdb_disconnect(&con);
  duckdb_close(&db);
}
