// Rounds of upgrades on the older store, to compare what each leaves: a few rows for the data
// steps to work on (Seed), and everything the upgrade can change in the five databases as text
// (Dump), so that a run that was disturbed and then completed can be compared with one that never
// was.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "report/upgrade/tests/support/upgrade_fixture.h"

namespace report::testing {

class StoreRoundsTest : public UpgradeTest {
protected:
    StoreRoundsTest() { InstalledUpgradeSteps() = UpgradeStepsOfTheData(); }

    // Rows the data steps work on: items for the write-offs, cards, a Lucro row, Antigo payments.
    void Seed() {
        const dao::Database& p = *BancoProdutoLoja;
        for (int n = 1; n <= 3; ++n) {
            AddRow(p, "Itens TransEnt",
                   {{"NroTrans", dao::Value::Long(1)}, {"Sequencia", dao::Value::Double(n)},
                    {"DataRecepcao", dao::Value::Date(Date("12/05/2002"))}, {"HoraRecepcao", dao::Value::Date(Date("10:00:00"))},
                    {"QuantidadeRecebida", dao::Value::Double(n)}});
        }
        AddRow(p, "Cartao", {{"Código", dao::Value::Long(1)}, {"Taxa", dao::Value::Single(2.5f)}});
        AddRow(p, "Lucro", {{"Codigo", dao::Value::Long(3)}});
        AddRow(p, "Pagto Venda", {{"Código Cartão", dao::Value::Long(1)}});
        dao::Database antigo = OpenStore("Antigo");
        AddRow(antigo, "Pagto Venda", {{"Código Cartão", dao::Value::Long(1)}});
        antigo.Close();
        dao::Recordset rs = p.OpenRecordset("UltimaVenda", dao::dbOpenTable);
        rs.MoveFirst();
        rs.Edit();
        rs("UltimaContagem").SetValue(dao::Value::Date(Date("10/05/2002 14:30:00")));
        rs.Update();
        rs.Close();
    }

    void CloseAll() {
        ResetUpgradeState();
        CloseIfOpen(BancoProdutoLoja);
        BancoProdutoLoja.Reset();
    }

    // What one undisturbed upgrade of the seeded older store leaves (Dump), the reference a
    // disturbed and completed one is compared with; the data set is closed afterwards.
    std::string UndisturbedDump() {
        Seed();
        Upgrade();
        EXPECT_EQ(ErrorLog(), "") << "the undisturbed upgrade";
        CloseAll();
        return Dump();
    }

    // Everything the upgrade can change in the five databases, as text.
    std::string Dump() {
        std::string out;
        for (const std::string& name : StoreFiles()) {
            dao::Database db = OpenStore(name);
            out += "# " + name + "\n";
            std::vector<std::string> tables;
            for (int t = 0; t < db.TableDefs().Count(); ++t) tables.push_back(DumpTable(db, db.TableDefs().Item(t).Name()));
            std::sort(tables.begin(), tables.end());
            for (const std::string& table : tables) out += table;
            for (int r = 0; r < db.Relations().Count(); ++r) {
                const dao::Relation rel = db.Relations().Item(r);
                out += "relation " + rel.Name() + " " + rel.Table() + " " + rel.ForeignTable() + " " +
                       std::to_string(rel.Attributes()) + "\n";
            }
            db.Close();
        }
        return out;
    }

    static std::string DumpTable(const dao::Database& db, const std::string& name) {
        const dao::TableDef table = db.TableDefs().Item(name);
        std::string out = "table " + name + "\n";
        for (int k = 0; k < table.Fields().Count(); ++k) {
            const dao::Field f = table.Fields().Item(k);
            std::string format = "-";
            try {
                format = f.Properties().Item("Format").GetValue().ToText();
            } catch (const win::RuntimeError&) {
            }
            out += " field " + f.Name() + " " + std::to_string(static_cast<int>(f.Type())) + " " + std::to_string(f.Size()) +
                   " " + format + "\n";
        }
        dao::Indexes indexes = table.Indexes();
        for (int n = 0; n < indexes.Count(); ++n) {
            const dao::Index index = indexes.Item(n);
            out += " index " + index.Name() + (index.Primary() ? " P" : "") + (index.Unique() ? " U" : "") + "\n";
        }
        std::vector<std::string> rows;
        dao::Recordset rs = db.OpenRecordset("SELECT * FROM [" + name + "]", dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string row = " row";
            for (int k = 0; k < rs.Fields().Count(); ++k) {
                const dao::Value v = rs(k).GetValue();
                row += "|" + (v.IsNull() ? std::string("Null") : v.ToText());
            }
            rows.push_back(row + "\n");
        }
        rs.Close();
        std::sort(rows.begin(), rows.end());
        for (const std::string& row : rows) out += row;
        return out;
    }
};

}  // namespace report::testing
