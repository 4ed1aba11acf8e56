/*
 * Runs a chain of processors as one by nested calls: each node processes the block, then calls the
 * next node on the result, until the output node ends the chain. The graph's process methods open
 * a block scope around this walk. Edits relink the chain with atomic stores, and a removed node
 * carries a ticket from the same epoch that tells when it may be deleted. Rate, block size, tempo,
 * reset and latency are handled by walking the same links.
 */
#include "framework/processors/ProgrammableSpecializedAudioProcessorGraph.h"

#include "framework/processors/SampleRuns.h"

#include <algorithm>

namespace Corvane
{
using Graph = ProgrammableSpecializedAudioProcessorGraph<double>;

// ---- Node

Graph::Node::Node(Processor* p, int slot)
    : SpecializedAudioProcessor<double>(p != nullptr ? p->getNumInputs() : 2, p != nullptr ? p->getNumOutputs() : 2,
                                        p != nullptr ? p->getSampleRate() : 44100.0f),
      slotIndex(slot)
{
    // Relaxed order is enough here because no other thread can reach the node until
    // setSlotProcessor links it.
    processor.store(p, std::memory_order_relaxed);
    if (p != nullptr)
        p->addParameterChangeListener(this);
    chooseStereoRoutine(false);
}

Graph::Node::Node(int slot, int nodeKind) : SpecializedAudioProcessor<double>(2, 2, 44100.0f), slotIndex(slot), kind(nodeKind)
{
}

// Deleting a node deletes everything after it, so the chain is owned through its next links. A
// retired node must stop here, as its old successor belongs to the live chain or is already gone.
// A processor still placed must be alive at this point, because stopListening calls into it.
Graph::Node::~Node()
{
    stopListening();
    Node* following = next.load(std::memory_order_relaxed);
    if (!retired && following != nullptr && following != &DetachedNode::getInstance())
        delete following;
}

void Graph::Node::stopListening()
{
    if (auto* p = processor.load(std::memory_order_relaxed))
        p->removeParameterChangeListener(this);
}

// A node widens when its processor supports mono to stereo. With followMode set, a bypassed
// processor does not widen, which leaves the signal mono for a later node to widen.
void Graph::Node::chooseStereoRoutine(bool followMode)
{
    const Processor* p = processor.load(std::memory_order_relaxed);
    bool widen = p != nullptr && p->isChannelLayoutSupported(ChannelLayout::MonoToStereo);
    if (followMode && widen)
        widen = p->getProcessingMode() != ProcessingMode::Bypass;
    widening.store(widen, std::memory_order_relaxed);
}

// The old processor is not retired here: a running block may still be inside it. Before freeing
// it, the caller has to take a block ticket after the swap and wait until that ticket is past. A
// null processor keeps the node and its channel counts, and the node then copies its input
// through.
void Graph::Node::replaceProcessor(Processor* p)
{
    // Has to come before the store below, since it finds the old processor through the same
    // pointer.
    stopListening();
    if (p != nullptr)
    {
        p->addParameterChangeListener(this);
        setNumInputs(p->getNumInputs());
        setNumOutputs(p->getNumOutputs());
    }
    // The release store pairs with the acquire loads in the process methods, so a block that sees
    // the new processor also sees its preparation.
    processor.store(p, std::memory_order_release);
    chooseStereoRoutine(false);
}

void Graph::Node::sampleRateChanged(float rate)
{
    if (auto* p = getProcessor())
        p->setSampleRate(rate);
}

void Graph::Node::blockSizeChanged(int frames)
{
    if (auto* p = getProcessor())
        p->setBlockSize(frames);
}

void Graph::Node::onReset()
{
    if (auto* p = getProcessor())
        p->reset();
}

float Graph::Node::getProcessingLatency() const
{
    const auto* p = getProcessor();
    return p != nullptr ? p->getLatency() : 0.0f;
}

void Graph::Node::onTempoChanged(float bpm)
{
    if (auto* p = getProcessor())
        p->setTempo(bpm);
}

void Graph::Node::onInputBlockInfoChanged(int inputIndex, const BlockInfo& info)
{
    auto* p = getProcessor();
    // The processor may have fewer inputs than the caller's index assumes.
    if (p != nullptr && inputIndex < p->getNumInputs())
        p->setInputBlockInfo(inputIndex, info);
}

void Graph::Node::processActiveMono(const double* in, double* out, int frames)
{
    if (auto* p = processor.load(std::memory_order_acquire))
        p->processMono(in, out, frames);
    else
        copySamples(in, out, frames);
    // From here on the chain works in place: the next node reads and writes the same buffer, so
    // processors must accept equal input and output pointers.
    if (auto* following = getNext())
        following->processMono(out, out, frames);
}

// Carries the signal as mono in out0 until a node widens it. With a mono processor in slot 0 and a
// widening one in slot 1, slot 0 writes out0, slot 1 turns out0 into out0 and out1, and all later
// nodes run in stereo.
void Graph::Node::processActiveMonoToStereo(const double* in, double* out0, double* out1, int frames)
{
    // Loaded once, so the null test and the call use the same processor even if it is replaced
    // meanwhile.
    auto* p = processor.load(std::memory_order_acquire);
    auto* following = getNext();
    if (p != nullptr && isWidening())
    {
        p->processMonoToStereo(in, out0, out1, frames);
        if (following != nullptr)
            following->processStereo(out0, out1, out0, out1, frames);
        return;
    }
    if (p != nullptr)
        p->processMono(in, out0, frames);
    else
        copySamples(in, out0, frames);
    if (following != nullptr)
        following->processMonoToStereo(out0, out0, out1, frames);
}

void Graph::Node::processActiveStereo(const double* in0, const double* in1, double* out0, double* out1, int frames)
{
    if (auto* p = processor.load(std::memory_order_acquire))
    {
        p->processStereo(in0, in1, out0, out1, frames);
    }
    else
    {
        copySamples(in0, out0, frames);
        copySamples(in1, out1, frames);
    }
    if (auto* following = getNext())
        following->processStereo(out0, out1, out0, out1, frames);
}

// Also passes ownership: this node's destructor will delete `node`. The former successor is
// neither relinked nor deleted.
void Graph::Node::setNext(Node* node)
{
    next.store(node, std::memory_order_seq_cst);
    if (node != nullptr)
        node->previous.store(this, std::memory_order_seq_cst);
}

Graph::Processor* Graph::Node::getProcessor() const
{
    return processor.load(std::memory_order_acquire);
}

Graph::Node* Graph::Node::getPrevious() const
{
    return previous.load(std::memory_order_acquire);
}

Graph::Node* Graph::Node::getNext() const
{
    return next.load(std::memory_order_acquire);
}

int Graph::Node::getSlotIndex() const
{
    return slotIndex;
}

void Graph::Node::setKind(int nodeKind)
{
    kind = nodeKind;
}

void Graph::Node::onParameterValueChanged(ProgrammableComponent&, int, float)
{
    // Any parameter may have altered the processing mode, so the choice is made again whatever the
    // index.
    chooseStereoRoutine(true);
}

void Graph::Node::onMetadataValueChanged(ProgrammableComponent&, const String&, const Variant&)
{
}

// ---- the fixed nodes

Graph::InputNode::InputNode() : Node(INT_MIN, input)
{
}

// Passes the caller's input on uncopied, so the first node after it reads the input buffer and
// writes the output buffer.
void Graph::InputNode::processActiveMono(const double* in, double* out, int frames)
{
    if (auto* following = getNext())
        following->processMono(in, out, frames);
}

void Graph::InputNode::processActiveMonoToStereo(const double* in, double* out0, double* out1, int frames)
{
    if (auto* following = getNext())
        following->processMonoToStereo(in, out0, out1, frames);
}

void Graph::InputNode::processActiveStereo(const double* in0, const double* in1, double* out0, double* out1,
                                           int frames)
{
    if (auto* following = getNext())
        following->processStereo(in0, in1, out0, out1, frames);
}

Graph::OutputNode::OutputNode() : Node(INT_MAX, output)
{
}

void Graph::OutputNode::processActiveMono(const double* in, double* out, int frames)
{
    copySamples(in, out, frames);
}

// Reached only when no earlier node widened the signal, so both channels get the same mono
// samples.
void Graph::OutputNode::processActiveMonoToStereo(const double* in, double* out0, double* out1, int frames)
{
    copySamples(in, out1, frames);
    copySamples(in, out0, frames);
}

void Graph::OutputNode::processActiveStereo(const double* in0, const double* in1, double* out0, double* out1,
                                            int frames)
{
    copySamples(in0, out0, frames);
    copySamples(in1, out1, frames);
}

// Never linked into a chain, and its own next stays null, so a deletion that reaches it goes no
// further.
Graph::DetachedNode::DetachedNode() : Node(INT_MAX - 1, detached)
{
}

// ---- the graph

Graph::ProgrammableSpecializedAudioProcessorGraph(int numInputs, int numOutputs, float sampleRate)
    : SpecializedAudioProcessor<double>(numInputs, numOutputs, sampleRate), inputNode(new InputNode())
{
    DetachedNode::getInstance(); // made before any graph, so it outlives them all at exit
    // With both end nodes always present, every ordinary node has a predecessor and a successor,
    // which insertion and removal rely on.
    inputNode->setNext(new OutputNode());
}

Graph::~ProgrammableSpecializedAudioProcessorGraph()
{
    // Takes the whole linked chain with it, but not the processors, which the graph does not own.
    delete inputNode;
}

// Includes the input and output nodes, which have no processor, so visitors must test getProcessor
// for null.
template <typename Visit>
void Graph::forEachNode(Visit&& visit) const
{
    for (Node* node = inputNode; node != nullptr; node = node->getNext())
        visit(*node);
}

// Slots must lie strictly between INT_MIN and INT_MAX, the indices of the end nodes. A null
// processor is accepted and makes the slot a plain copy.
void Graph::setSlotProcessor(int slot, Processor* processor, bool prepare)
{
    // Preparation comes before linking, so no block runs the processor with settings that are
    // still changing.
    if (processor != nullptr && prepare)
    {
        processor->setSampleRate(getSampleRate());
        processor->setBlockSize(getBlockSize() < 1 ? 1024 : getBlockSize());
        processor->setTempo(getTempo());
    }

    for (Node* p = inputNode; p != nullptr;)
    {
        Node* q = p->getNext();
        if (q == nullptr)
            return;
        if (q->getSlotIndex() == slot)
        {
            q->replaceProcessor(processor);
            return;
        }
        // Keeps the slots in ascending order without duplicates: with slots 2 and 5 in place, slot
        // 3 goes in where p is 2 and q is 5.
        if (p->getSlotIndex() < slot && slot < q->getSlotIndex())
        {
            // Complete before it becomes reachable: linked to its successor first.
            auto* node = new Node(processor, slot);
            node->next.store(q, std::memory_order_seq_cst);
            node->previous.store(p, std::memory_order_seq_cst);
            // This store makes the node visible to the audio thread, which follows only next
            // links; the back link can therefore come last.
            p->next.store(node, std::memory_order_seq_cst);
            q->previous.store(node, std::memory_order_seq_cst);
            return;
        }
        p = q;
    }
}

Graph::Processor* Graph::getSlotProcessor(int slot) const
{
    // The kind test keeps the output node from being returned. A slot whose node holds no
    // processor gives null, just like a missing slot.
    for (Node* node = inputNode->getNext(); node != nullptr; node = node->getNext())
        if (node->getKind() == Node::ordinary && node->getSlotIndex() == slot)
            return node->getProcessor();
    return nullptr;
}

bool Graph::removeSlotProcessor(int slot)
{
    for (Node* node = inputNode->getNext(); node != nullptr; node = node->getNext())
    {
        if (node->getKind() != Node::ordinary || node->getSlotIndex() != slot)
            continue;
        Node* before = node->getPrevious();
        Node* after = node->getNext();
        // Blocks that read this link from now on skip the node, while one that read it earlier
        // still passes through and needs the node's own next link.
        before->next.store(after, std::memory_order_seq_cst);
        after->previous.store(before, std::memory_order_seq_cst);
        // The node keeps pointing at its successor while a block may still pass through it.
        node->retired = true;
        node->previous.store(&DetachedNode::getInstance(), std::memory_order_seq_cst);
        // Must precede the null store, which would hide the processor to stop listening to.
        node->stopListening();
        node->processor.store(nullptr, std::memory_order_seq_cst);
        // Taken after the unlinking and the null store, so it covers every block that could have
        // picked up the node or its processor. A ticket taken earlier would miss a block starting
        // in between.
        node->retiredAt = getBlockTicket();
        // Newest first, so the oldest nodes sit at the end, where releaseRetiredNodes starts.
        retiredNodes.insertFirst(node);
        return true;
    }
    return false;
}

void Graph::releaseRetiredNodes(int keep)
{
    // With 5 retired nodes and keep = 2, indices 4, 3 and 2 are tried and the two newest stay.
    // Going backwards keeps the remaining indices valid after a removal, and a negative keep
    // counts as 0.
    for (int i = retiredNodes.size() - 1; i >= std::max(keep, 0); --i)
    {
        Node* node = retiredNodes[i];
        // A node that a block may still be inside stays in the list for a later call.
        if (!isPastBlockBoundary(node->retiredAt))
            continue;
        node->next.store(&DetachedNode::getInstance(), std::memory_order_relaxed);
        retiredNodes.remove(i);
    }
}

std::uint64_t Graph::getBlockTicket() const noexcept
{
    return blockEpoch.getBlockTicket();
}

bool Graph::isPastBlockBoundary(std::uint64_t ticket) const noexcept
{
    return blockEpoch.isPastBlockBoundary(ticket);
}

void Graph::sampleRateChanged(float rate)
{
    // Every node and its processor, even one that already had the rate, so the walk never stops early.
    forEachNode([rate](Node& node) {
        node.setSampleRate(rate);
        if (auto* p = node.getProcessor())
            p->setSampleRate(rate);
    });
}

void Graph::blockSizeChanged(int frames)
{
    forEachNode([frames](Node& node) {
        node.setBlockSize(frames);
        if (auto* p = node.getProcessor())
            p->setBlockSize(frames);
    });
}

void Graph::onReset()
{
    forEachNode([](Node& node) { node.reset(); });
}

float Graph::getProcessingLatency() const
{
    float latency = 0.0f;
    // The processors run one after another, so their latencies add up.
    forEachNode([&latency](Node& node) { latency += node.getLatency(); });
    return latency;
}

void Graph::onTempoChanged(float bpm)
{
    forEachNode([bpm](Node& node) {
        node.setTempo(bpm);
        if (auto* p = node.getProcessor())
            p->setTempo(bpm);
    });
}

void Graph::onInputBlockInfoChanged(int inputIndex, const BlockInfo& info)
{
    forEachNode([inputIndex, &info](Node& node) {
        // Nodes take their input count from their processor, so one with fewer inputs is passed
        // over.
        if (inputIndex < node.getNumInputs())
            node.setInputBlockInfo(inputIndex, info);
    });
}

void Graph::processActiveMono(const double* input, double* output, int frames)
{
    // Must be open before the first chain link is read and stay open until the nested calls
    // return, because tickets are judged by these scopes.
    AudioBlockEpoch::Scope block(blockEpoch);
    inputNode->processMono(input, output, frames);
}

void Graph::processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames)
{
    AudioBlockEpoch::Scope block(blockEpoch);
    inputNode->processMonoToStereo(input, output0, output1, frames);
}

void Graph::processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                                int frames)
{
    AudioBlockEpoch::Scope block(blockEpoch);
    inputNode->processStereo(input0, input1, output0, output1, frames);
}

void Graph::processActiveDualMono(const double* input0, const double* input1, double* output0, double* output1,
                                  int frames)
{
    processActiveStereo(input0, input1, output0, output1, frames);
}
} // namespace Corvane
