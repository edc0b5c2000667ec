// The bed board's layout of a ward of 60 rooms with 8 beds each (the rooms sorted, the beds
// grouped by room, each room's grid with its placeholders), against building the same count of
// plain bed labels, in turn in one run.
// Target: layoutOverLabels ≤ 10 (the counters of BM_BedBoardLayoutRatio).
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "core/directory/location.h"
#include "core/inpatient/bed_board.h"
#include "core/inpatient/inpatient_records.h"

namespace {

constexpr int kBoardBenchRooms = 60;
constexpr int kBoardBenchBedsPerRoom = 8;
constexpr int kBoardBenchRounds = 9;

// Rooms named in reverse ("60" first, every tenth a letter), beds in two rows of four, the beds
// listed room after room from the last.
std::vector<his::Location> boardBenchRooms() {
    std::vector<his::Location> rooms;
    for (int r = kBoardBenchRooms; r >= 1; --r) {
        his::Location room;
        room.id = "room-" + std::to_string(r);
        room.name = r % 10 == 0 ? "R" + std::to_string(r) : std::to_string(r);
        rooms.push_back(std::move(room));
    }
    return rooms;
}

std::vector<his::BedPatient> boardBenchBeds() {
    static const char* statuses[] = {"AVAILABLE", "OCCUPIED", "CLEANING", "MAINTENANCE", "RESERVED"};
    std::vector<his::BedPatient> beds;
    for (int r = kBoardBenchRooms; r >= 1; --r) {
        for (int b = 0; b < kBoardBenchBedsPerRoom; ++b) {
            his::BedPatient bed;
            bed.id = "bed-" + std::to_string(r) + "-" + std::to_string(b);
            bed.code = std::to_string(r) + "-" + std::to_string(b + 1);
            bed.locationId = "room-" + std::to_string(r);
            bed.locationRow = 1 + b / 4;
            bed.locationColumn = 1 + b % 4;
            bed.status = statuses[(r + b) % 5];
            beds.push_back(std::move(bed));
        }
    }
    return beds;
}

void BM_BedBoardLayoutRatio(benchmark::State& state) {
    const std::vector<his::Location> rooms = boardBenchRooms();
    const std::vector<his::BedPatient> beds = boardBenchBeds();
    double layout = 0, labels = 0;
    std::size_t cells = 0;
    for (auto _ : state) {
        // One copy of the beds for each timed layout, made outside the timing: the board hands its
        // page over by move.
        std::vector<std::vector<his::BedPatient>> copies(kBoardBenchRounds, beds);
        int next = 0;
        std::tie(layout, labels) = his::bench::bestAlternating(
            [&] {
                const std::vector<his::BedsWithLocation> grouped =
                    his::groupBeds(his::sortRooms(rooms), std::move(copies[next++]));
                cells = 0;
                for (const his::BedsWithLocation& room : grouped) cells += his::bedGrid(room, 1).cells.size();
                benchmark::DoNotOptimize(cells);
            },
            [&] {
                std::vector<std::string> shown;
                shown.reserve(beds.size());
                for (const his::BedPatient& bed : beds) shown.push_back(bed.code.value_or("") + " " + bed.status.value_or(""));
                benchmark::DoNotOptimize(shown);
            },
            kBoardBenchRounds);
    }
    state.counters["layoutMs"] = layout * 1000;
    state.counters["labelsMs"] = labels * 1000;
    state.counters["layoutOverLabels"] = layout / labels;
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_BedBoardLayoutRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
