#pragma once

#include "core/containers/OwnedPointersArray.h"
#include "core/misc/Singleton.h"
#include "framework/processors/AudioBlockEpoch.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>
#include <climits>
#include <cstdint>

namespace Corvane
{
template <typename T>
class ProgrammableSpecializedAudioProcessorGraph;

/** A variable series of double processors run as one processor: a chain of
    nodes ordered by slot index between an input node and an output node. The
    owner places, replaces and removes processors while the audio thread may be
    running through the chain. In the mono-to-stereo layout the chain stays mono
    up to the first processor that can widen and is not bypassed.

    The chain is relinked without a lock, by single atomic pointer stores. A
    removed node stays alive in the retired list, and neither it nor its former
    processor may be freed until the audio thread has passed a block boundary
    since the removal (`isPastBlockBoundary`). */
template <>
class ProgrammableSpecializedAudioProcessorGraph<double> : public SpecializedAudioProcessor<double>
{
public:
    using Processor = ProgrammableSpecializedAudioProcessor<double>;

    /** One place in the chain, running its processor and then the next node. */
    class Node : public SpecializedAudioProcessor<double>, public ProgrammableComponent::ParameterChangeListener
    {
    public:
        enum Kind
        {
            ordinary = 0,
            input = 1,
            output = 2,
            detached = 3
        };

        Node(Processor* processor, int slotIndex);
        ~Node() override;

        void sampleRateChanged(float rate) override;
        void blockSizeChanged(int frames) override;
        void onReset() override;
        float getProcessingLatency() const override;
        void onTempoChanged(float bpm) override;
        void onInputBlockInfoChanged(int input, const BlockInfo& info) override;

        using AudioProcessor::processActiveMono;
        using AudioProcessor::processActiveMonoToStereo;
        using AudioProcessor::processActiveStereo;
        void processActiveMono(const double* input, double* output, int frames) override;
        void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames) override;
        void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                                 int frames) override;

        /** Links `node` after this one (and this one before it). */
        virtual void setNext(Node* node);
        virtual Processor* getProcessor() const;
        virtual Node* getPrevious() const;
        virtual Node* getNext() const;
        virtual int getSlotIndex() const;
        virtual void setKind(int kind);
        int getKind() const noexcept { return kind; }
        bool isWidening() const noexcept { return widening.load(std::memory_order_relaxed); }

        void onParameterValueChanged(ProgrammableComponent& source, int index, float value) override;
        void onMetadataValueChanged(ProgrammableComponent& source, const String& key, const Variant& value) override;

    protected:
        Node(int slotIndex, int kind);

    private:
        friend class ProgrammableSpecializedAudioProcessorGraph<double>;

        void replaceProcessor(Processor* processor);
        void stopListening();
        void chooseStereoRoutine(bool followMode);

        std::atomic<Processor*> processor { nullptr };
        int slotIndex;
        std::atomic<Node*> previous { nullptr };
        std::atomic<Node*> next { nullptr };
        int kind = ordinary;
        std::atomic<bool> widening { false };
        // Set when the node leaves the chain: it no longer owns what follows it.
        bool retired = false;
        std::uint64_t retiredAt = 0;
    };

    /** Head of the chain: hands the block to the next node. */
    class InputNode : public Node
    {
    public:
        InputNode();
        void processActiveMono(const double* input, double* output, int frames) override;
        void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames) override;
        void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                                 int frames) override;
    };

    /** End of the chain: copies its inputs to its outputs. */
    class OutputNode : public Node
    {
    public:
        OutputNode();
        void processActiveMono(const double* input, double* output, int frames) override;
        void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames) override;
        void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                                 int frames) override;
    };

    /** The one node that retired nodes point at, so deleting them deletes nothing further. */
    class DetachedNode : public Node, public Singleton<DetachedNode>
    {
    public:
        DetachedNode();
        void processActiveMono(const double*, double*, int) override {}
        void processActiveMonoToStereo(const double*, double*, double*, int) override {}
        void processActiveStereo(const double*, const double*, double*, double*, int) override {}
    };

    ProgrammableSpecializedAudioProcessorGraph(int numInputs, int numOutputs, float sampleRate);
    ~ProgrammableSpecializedAudioProcessorGraph() override;

    /** Puts a processor at a slot index, replacing the processor of a node already there.
        The processor is not owned. It first gets the graph's rate, block size and tempo,
        unless `prepare` is false: for a processor that already runs at them elsewhere,
        which must not be prepared while a block may be inside it. */
    void setSlotProcessor(int slotIndex, Processor* processor, bool prepare = true);

    /** The processor at a slot index, or null. */
    Processor* getSlotProcessor(int slotIndex) const;

    /** Takes the node of a slot out of the chain into the retired list; false when no node has it. */
    bool removeSlotProcessor(int slotIndex);

    /** Deletes the oldest retired nodes beyond `keep` that the audio thread can no longer be inside. */
    void releaseRetiredNodes(int keep);

    /** Marks the present moment: what was unlinked before it may still be in use by a running block. */
    std::uint64_t getBlockTicket() const noexcept;

    /** True once no block that may have started before the ticket is still running. */
    bool isPastBlockBoundary(std::uint64_t ticket) const noexcept;

    const AudioBlockEpoch& getBlockEpoch() const noexcept { return blockEpoch; }

    Node& getInputNode() const noexcept { return *inputNode; }
    const OwnedPointersArray<Node>& getRetiredNodes() const noexcept { return retiredNodes; }

    void sampleRateChanged(float rate) override;
    void blockSizeChanged(int frames) override;
    void onReset() override;
    float getProcessingLatency() const override;
    void onTempoChanged(float bpm) override;
    void onInputBlockInfoChanged(int input, const BlockInfo& info) override;

    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveMonoToStereo;
    using AudioProcessor::processActiveStereo;
    using AudioProcessor::processActiveDualMono;
    void processActiveMono(const double* input, double* output, int frames) override;
    void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames) override;
    void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                             int frames) override;
    // Dual mono runs the stereo chain, so the outputs never keep stale samples.
    void processActiveDualMono(const double* input0, const double* input1, double* output0, double* output1,
                               int frames) override;

private:
    template <typename Visit>
    void forEachNode(Visit&& visit) const;

    mutable AudioBlockEpoch blockEpoch;
    Node* inputNode;
    OwnedPointersArray<Node> retiredNodes { 16 };
};
} // namespace Corvane
