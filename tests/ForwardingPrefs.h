#pragma once
// A store that passes every call on to another one (a store in memory by
// default): tests derive from it and change the calls they look at.
#include <functional>
#include <memory>
#include <string>

#include "engine/Prefs.h"

class ForwardingPrefs : public engine::Prefs {
public:
    explicit ForwardingPrefs(std::unique_ptr<engine::Prefs> inner = engine::makeMemoryPrefs()) : inner_(std::move(inner)) {}
    void SetString(const std::string& k, const std::string& v) override { inner_->SetString(k, v); }
    void SetInt(const std::string& k, int v) override { inner_->SetInt(k, v); }
    void SetFloat(const std::string& k, float v) override { inner_->SetFloat(k, v); }
    std::string GetString(const std::string& k, const std::string& d) override { return inner_->GetString(k, d); }
    int GetInt(const std::string& k, int d) override { return inner_->GetInt(k, d); }
    float GetFloat(const std::string& k, float d) override { return inner_->GetFloat(k, d); }
    bool HasKey(const std::string& k) override { return inner_->HasKey(k); }
    void DeleteKey(const std::string& k) override { inner_->DeleteKey(k); }
    void DeleteAll() override { inner_->DeleteAll(); }
    bool Transact(const std::function<void()>& w) override { return inner_->Transact(w); }
    void Save() override { inner_->Save(); }
    bool persistent() const override { return false; }

protected:
    std::unique_ptr<engine::Prefs> inner_;
};

// A store whose commits of several values all fail (a full disk, say): what
// a Transact wrote is undone and it answers false. A Transact inside another
// joins it and answers true, as on the real store; the outer one fails.
class RefusingPrefs : public ForwardingPrefs {
public:
    using ForwardingPrefs::ForwardingPrefs;
    bool Transact(const std::function<void()>& w) override {
        if (depth_ > 0) return inner_->Transact(w);
        struct Refused {};
        ++depth_;
        try {
            inner_->Transact([&] {
                w();
                throw Refused{};
            });
        } catch (const Refused&) {
        } catch (...) {
            --depth_;
            throw;
        }
        --depth_;
        return false;
    }

private:
    int depth_ = 0;
};
