/*
 * Numbers a project's tasks and its usable links so the scheduling passes can work on int indices.
 * The constructor indexes the listed tasks, then each link's end tasks as the scope allows. It
 * lays out each task's outgoing and incoming links as slices of two flat arrays, reached through
 * start offsets. loopLinks finds the links inside a cycle with an iterative
 * strongly-connected-components search over the outgoing slices. topologicalOrder sorts the tasks
 * along the links not skipped.
 */
#include "scheduling/kplinkgraph.h"

#include "model/kpproject.h"

#include <algorithm>

KPLinkGraph::KPLinkGraph(const KPProject &project, Scope scope)
{
    const KPTaskList &tasks = project.projectTasks();
    const KPDependencyList &links = project.projectDependencies();
    m_tasks.reserve(size_t(tasks.size()));
    m_index.reserve(size_t(tasks.size()));
    for (const KPTaskPtr &task : tasks) {
        if (task)
            add(task.get());
    }
    m_links.reserve(size_t(links.size()));
    m_from.reserve(size_t(links.size()));
    m_to.reserve(size_t(links.size()));
    for (const KPDependencyPtr &link : links) {
        if (!link || !link->dependencyPrecedingTask() || !link->dependencyFollowingTask())
            continue;
        int from = indexOf(link->dependencyPrecedingTask().get());
        int to = indexOf(link->dependencyFollowingTask().get());
        // ListedTasks drops a link that names an unlisted task. AllTasks appends such tasks after
        // the listed ones, so the listed tasks keep the first indices.
        if (scope == Scope::ListedTasks && (from < 0 || to < 0))
            continue;
        if (from < 0)
            from = add(link->dependencyPrecedingTask().get());
        if (to < 0)
            to = add(link->dependencyFollowingTask().get());
        m_links.push_back(link.get());
        m_from.push_back(from);
        m_to.push_back(to);
    }

    // Adjacency in dependency-list order (a counting sort keeps it stable).
    const size_t n = m_tasks.size();
    m_outStart.assign(n + 1, 0);
    m_inStart.assign(n + 1, 0);
    for (size_t l = 0; l < m_links.size(); ++l) {
        // Counts are stored one slot ahead so that the prefix sum below turns them into start
        // offsets.
        ++m_outStart[size_t(m_from[l]) + 1];
        ++m_inStart[size_t(m_to[l]) + 1];
    }
    for (size_t i = 0; i < n; ++i) {
        m_outStart[i + 1] += m_outStart[i];
        m_inStart[i + 1] += m_inStart[i];
    }
    m_out.resize(m_links.size());
    m_in.resize(m_links.size());
    std::vector<int> outNext(m_outStart.begin(), m_outStart.end() - 1);
    std::vector<int> inNext(m_inStart.begin(), m_inStart.end() - 1);
    // Placing links in increasing l keeps each slice in dependency-list order. For example, links
    // 0→1, 0→2 and 1→2 give out-starts [0, 2, 3, 3] with m_out [0, 1, 2], and in-starts [0, 0, 1,
    // 3] with m_in [0, 1, 2], so task 2 is reached by links 1 and 2.
    for (size_t l = 0; l < m_links.size(); ++l) {
        m_out[size_t(outNext[size_t(m_from[l])]++)] = int(l);
        m_in[size_t(inNext[size_t(m_to[l])]++)] = int(l);
    }
}

int KPLinkGraph::add(KPTask *task)
{
    // emplace leaves an existing entry alone, so a repeated task gets back its first index.
    const auto [it, inserted] = m_index.emplace(task, int(m_tasks.size()));
    if (inserted)
        m_tasks.push_back(task);
    return it->second;
}

int KPLinkGraph::indexOf(const KPTask *task) const
{
    const auto found = m_index.find(task);
    return found == m_index.end() ? -1 : found->second;
}

std::vector<char> KPLinkGraph::loopLinks() const
{
    // Strongly connected sets of tasks (Tarjan's method, without recursion,
    // so that long chains cannot exhaust the stack).
    const int n = taskCount();
    std::vector<int> order(size_t(n), -1);
    std::vector<int> low(size_t(n), 0);
    std::vector<int> component(size_t(n), -1);
    std::vector<char> onStack(size_t(n), 0);
    std::vector<int> stack;
    // A frame stands for one recursive call: the task, and the position of the next outgoing link
    // to try.
    struct Frame
    {
        int task;
        int next;
    };
    std::vector<Frame> frames;
    int counter = 0;
    int components = 0;
    for (int root = 0; root < n; ++root) {
        if (order[size_t(root)] >= 0)
            continue;
        frames.push_back({root, 0});
        // order is the discovery number; low is the smallest discovery number reachable through
        // tasks still on the stack.
        order[size_t(root)] = low[size_t(root)] = counter++;
        stack.push_back(root);
        onStack[size_t(root)] = 1;
        while (!frames.empty()) {
            Frame &frame = frames.back();
            const int v = frame.task;
            const std::span<const int> out = outLinks(v);
            if (frame.next < int(out.size())) {
                const int w = m_to[size_t(out[size_t(frame.next++)])];
                if (order[size_t(w)] < 0) {
                    order[size_t(w)] = low[size_t(w)] = counter++;
                    stack.push_back(w);
                    onStack[size_t(w)] = 1;
                    frames.push_back({w, 0});
                } else if (onStack[size_t(w)]) {
                    // A link back into the stack lowers low, which puts v in a cycle with w.
                    low[size_t(v)] = std::min(low[size_t(v)], order[size_t(w)]);
                }
                continue;
            }
            // v roots a component: everything above it on the stack, v included, forms one
            // strongly connected set.
            if (low[size_t(v)] == order[size_t(v)]) {
                int w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[size_t(w)] = 0;
                    component[size_t(w)] = components;
                } while (w != v);
                ++components;
            }
            frames.pop_back();
            if (!frames.empty()) {
                const int parent = frames.back().task;
                // After a child's frame ends, its low is passed up to the parent, as the return of
                // a recursive call would pass it.
                low[size_t(parent)] = std::min(low[size_t(parent)], low[size_t(v)]);
            }
        }
    }
    std::vector<char> loops(m_links.size(), 0);
    for (size_t l = 0; l < m_links.size(); ++l)
        loops[l] = component[size_t(m_from[l])] == component[size_t(m_to[l])];
    return loops;
}

std::vector<int> KPLinkGraph::topologicalOrder(const std::vector<char> &skipped) const
{
    const int n = taskCount();
    // pending counts the links not skipped that still reach each task; skipped needs one entry per
    // link.
    std::vector<int> pending(size_t(n), 0);
    for (size_t l = 0; l < m_links.size(); ++l) {
        if (!skipped[l])
            ++pending[size_t(m_to[l])];
    }
    std::vector<int> order;
    order.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        if (pending[size_t(i)] == 0)
            order.push_back(i);
    }
    // A task joins the order when its last pending link is passed, so every link not skipped goes
    // forward. A task whose count never reaches zero is not listed, and the result is then shorter
    // than taskCount().
    for (size_t next = 0; next < order.size(); ++next) {
        for (const int l : outLinks(order[next])) {
            if (!skipped[size_t(l)] && --pending[size_t(m_to[size_t(l)])] == 0)
                order.push_back(m_to[size_t(l)]);
        }
    }
    return order;
}
