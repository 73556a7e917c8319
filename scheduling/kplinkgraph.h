#pragma once

#include <QtGlobal>

#include <span>
#include <unordered_map>
#include <vector>

class KPDependency;
class KPProject;
class KPTask;

// A project's tasks and links as numbers, for the scheduling passes: each
// task gets an index, each link its place in the dependency list, and the
// links leaving and reaching a task are listed in dependency-list order.
// Links without both tasks take no part.
class KPLinkGraph
{
public:
    enum class Scope
    {
        // The tasks of the project's task list, and the links between them.
        ListedTasks,
        // Those tasks, then every other task a link names, and every link.
        AllTasks,
    };

    KPLinkGraph(const KPProject &project, Scope scope);

    int taskCount() const { return int(m_tasks.size()); }
    KPTask *task(int index) const { return m_tasks[size_t(index)]; }
    // -1 when the task is not indexed.
    int indexOf(const KPTask *task) const;

    int linkCount() const { return int(m_links.size()); }
    KPDependency *link(int index) const { return m_links[size_t(index)]; }
    int from(int link) const { return m_from[size_t(link)]; }
    int to(int link) const { return m_to[size_t(link)]; }
    std::span<const int> outLinks(int task) const
    {
        return {m_out.data() + m_outStart[size_t(task)],
                size_t(m_outStart[size_t(task) + 1] - m_outStart[size_t(task)])};
    }
    std::span<const int> inLinks(int task) const
    {
        return {m_in.data() + m_inStart[size_t(task)],
                size_t(m_inStart[size_t(task) + 1] - m_inStart[size_t(task)])};
    }

    // For each link, whether it closes a loop: its two tasks reach each other
    // (a link from a task to itself included).
    std::vector<char> loopLinks() const;
    // The tasks ordered so that every link not skipped goes forward; the
    // links not skipped must not form a loop.
    std::vector<int> topologicalOrder(const std::vector<char> &skipped) const;

private:
    int add(KPTask *task);

    std::vector<KPTask *> m_tasks;
    std::unordered_map<const KPTask *, int> m_index;
    std::vector<KPDependency *> m_links;
    std::vector<int> m_from;
    std::vector<int> m_to;
    std::vector<int> m_outStart;
    std::vector<int> m_out;
    std::vector<int> m_inStart;
    std::vector<int> m_in;
};
