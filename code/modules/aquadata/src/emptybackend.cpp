/*
 * Implements SOCI's backend interfaces with objects that hold no data. Control runs from the
 * factory to a session, from the session to statements, and from a statement to the into and use
 * objects that bind the caller's variables. The make_ methods return a new heap object, which SOCI
 * owns and deletes. Call EmptyBackendFactory before a session is opened by the name "empty", since
 * that call does the registering.
 */
#include "emptybackend.h"

#include <soci/backend-loader.h>

#include <mutex>

namespace aquadata {
namespace {

using namespace soci::details;

struct EmptyInto : standard_into_type_backend {
    // SOCI passes one counter through the bound elements in turn, so each must move it on: from 1,
    // three elements leave it at 4.
    void define_by_pos(int& position, void*, exchange_type) override { ++position; }
    void pre_fetch() override {}
    // Touches neither the variable nor the indicator, so both keep what they held before the
    // fetch.
    void post_fetch(bool, bool, soci::indicator*) override {}
    void clean_up() override {}
};

struct EmptyVectorInto : vector_into_type_backend {
    void define_by_pos(int& position, void*, exchange_type) override { ++position; }
    void pre_fetch() override {}
    void post_fetch(bool, soci::indicator*) override {}
    void resize(std::size_t) override {}
    std::size_t size() override { return 0; }
    void clean_up() override {}
};

struct EmptyUse : standard_use_type_backend {
    void bind_by_pos(int& position, void*, exchange_type, bool) override { ++position; }
    void bind_by_name(const std::string&, void*, exchange_type, bool) override {}
    void pre_use(const soci::indicator*) override {}
    void post_use(bool, soci::indicator*) override {}
    void clean_up() override {}
};

struct EmptyVectorUse : vector_use_type_backend {
    void bind_by_pos(int& position, void*, exchange_type) override { ++position; }
    void bind_by_name(const std::string&, void*, exchange_type) override {}
    void pre_use(const soci::indicator*) override {}
    std::size_t size() override { return 0; }
    void clean_up() override {}
};

struct EmptyStatement : statement_backend {
    void alloc() override {}
    void clean_up() override {}
    void prepare(const std::string&, statement_type) override {}
    // Reporting no data at once ends a caller's fetch loop before its first pass.
    exec_fetch_result execute(int) override { return ef_no_data; }
    exec_fetch_result fetch(int) override { return ef_no_data; }
    long long get_affected_rows() override { return 0; }
    int get_number_of_rows() override { return 0; }
    std::string get_parameter_name(int) const override { return {}; }
    std::string rewrite_for_procedure_call(const std::string& query) override { return query; }
    // Zero columns, so a dynamic row is described as having none.
    int prepare_for_describe() override { return 0; }
    void describe_column(int, soci::data_type& type, std::string& name) override {
        type = soci::dt_string;
        name.clear();
    }
    standard_into_type_backend* make_into_type_backend() override { return new EmptyInto; }
    standard_use_type_backend* make_use_type_backend() override { return new EmptyUse; }
    vector_into_type_backend* make_vector_into_type_backend() override { return new EmptyVectorInto; }
    vector_use_type_backend* make_vector_use_type_backend() override { return new EmptyVectorUse; }
};

struct EmptyRowid : rowid_backend {};

struct EmptyBlob : blob_backend {
    std::size_t get_len() override { return 0; }
    std::size_t read(std::size_t, char*, std::size_t) override { return 0; }
    // Claims the full length, so a caller that checks for short writes carries on: writing 10
    // bytes returns 10, yet get_len stays 0.
    std::size_t write(std::size_t, const char*, std::size_t toWrite) override { return toWrite; }
    std::size_t append(const char*, std::size_t toWrite) override { return toWrite; }
    void trim(std::size_t) override {}
};

struct EmptySession : session_backend {
    bool is_connected() override { return true; }
    void begin() override {}
    void commit() override {}
    void rollback() override {}
    std::string get_dummy_from_table() const override { return {}; }
    std::string get_backend_name() const override { return "empty"; }
    statement_backend* make_statement_backend() override { return new EmptyStatement; }
    rowid_backend* make_rowid_backend() override { return new EmptyRowid; }
    blob_backend* make_blob_backend() override { return new EmptyBlob; }
};

struct EmptyFactory : soci::backend_factory {
    // The connection parameters are ignored, so no connect string is rejected here.
    session_backend* make_session(const soci::connection_parameters&) const override { return new EmptySession; }
};

// Has static lifetime because SOCI's registry refers to this object and doesn't copy it.
const EmptyFactory g_factory;

} // namespace

const soci::backend_factory& EmptyBackendFactory() {
    static std::once_flag registered;
    // Concurrent first calls register once; if registering throws, the flag stays unset and the
    // next call tries again.
    std::call_once(registered, [] { soci::dynamic_backends::register_backend("empty", g_factory); });
    return g_factory;
}

} // namespace aquadata
