/*
 * Declares a screen-current law that keeps its parameters by value and has no other state, so its
 * const methods depend only on their arguments and that record.
 */
#pragma once

#include "amp/devices/PentodeScreenCurrentModel.h"
#include "amp/devices/PentodeRecords.h"

namespace Corvane
{
/** Koren's screen-current law: a power of the screen's effective drive. */
class KorenPentodeScreenCurrentModel : public PentodeScreenCurrentModel
{
public:
    explicit KorenPentodeScreenCurrentModel(const KorenPentodeScreenRecord& record) noexcept;

    double current(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVp(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVg2(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVg1(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVk(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    void evaluate(double Vg1, double Vk, double Vg2, double Vp, double& I, double& dVg1, double& dVk, double& dVg2,
                  double& dVp) const noexcept override;

private:
    /** Current, then the slopes by Vg1, Vk, Vg2 and Vp. */
    struct Values
    {
        // The cathode slope comes before the screen slope. compute fills these by position, so
        // reordering them means reordering its return lists as well.
        double I, dVg1, dVk, dVg2, dVp;
    };
    Values compute(double Vg1, double Vk, double Vg2, double Vp) const noexcept;

    // An own copy, so the record passed to the constructor need not outlive the model.
    KorenPentodeScreenRecord p;
};
} // namespace Corvane
