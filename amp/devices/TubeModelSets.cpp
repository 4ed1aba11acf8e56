/*
 * Holds the parameter records of the shared triode models and builds the one object that owns
 * these models. The scalar and lane definitions refer to models inside that same object, so they
 * stay valid as long as it does.
 */
#include "amp/devices/TubeModelSets.h"

namespace Corvane
{
namespace
{
constexpr double kRp = 62500.0, kCgk = 2.3e-12, kCgp = 2.4e-12, kCpk = 9e-13;

// Repeats one record to fill the array the lane constructors take. A temporary is enough, because
// they copy the values out.
template <typename Record>
struct FourLanes
{
    Record r[4];
    explicit FourLanes(const Record& one) noexcept : r { one, one, one, one } {}
};
} // namespace

const TriodePlateRecord TubeModelSets::scalarPlateRecord { 79.334984, 2.202666576e-7, 0.42, 1.6743249e-6, 14.645 };
// Differs from the scalar record in its first value alone, which is 1.2 times as large: 1.2 *
// 79.334984 = 95.2019808.
const TriodePlateRecord TubeModelSets::lanePlateRecord { 95.2019808, 2.202666576e-7, 0.42, 1.6743249e-6, 14.645 };
const TriodeGridRecord TubeModelSets::gridRecord { 0.0002152147111422227, 0.0, 0.0, 5.0 };

TubeModelSets::TubeModelSets() noexcept
    : gridModel(gridRecord),
      plateModel(scalarPlateRecord),
      triode { gridModel, plateModel, kRp, kCgk, kCgp, kCpk },
      laneGridModel(FourLanes<TriodeGridRecord>(gridRecord).r),
      lanePlateModel(FourLanes<TriodePlateRecord>(lanePlateRecord).r),
      laneTriodes {
          { laneGridModel, lanePlateModel, { kRp, kRp, kRp, kRp }, { kCgk, kCgk, kCgk, kCgk }, { kCgp, kCgp, kCgp, kCgp }, { kCpk, kCpk, kCpk, kCpk } },
          { laneGridModel, lanePlateModel, { kRp, kRp, kRp, kRp }, { kCgk, kCgk, kCgk, kCgk }, { kCgp, kCgp, kCgp, kCgp }, { kCpk, kCpk, kCpk, kCpk } },
          { laneGridModel, lanePlateModel, { kRp, kRp, kRp, kRp }, { kCgk, kCgk, kCgk, kCgk }, { kCgp, kCgp, kCgp, kCgp }, { kCpk, kCpk, kCpk, kCpk } },
          { laneGridModel, lanePlateModel, { kRp, kRp, kRp, kRp }, { kCgk, kCgk, kCgk, kCgk }, { kCgp, kCgp, kCgp, kCgp }, { kCpk, kCpk, kCpk, kCpk } },
      }
{
}

const TubeModelSets& TubeModelSets::get() noexcept
{
    // Built on the first call; concurrent first calls wait until it is complete.
    static const TubeModelSets sets;
    return sets;
}

void initialiseTubeModelSets() noexcept
{
    TubeModelSets::get();
}
} // namespace Corvane
