#pragma once
// Intrusive doubly linked list: objects embed a ListNode and are linked
// through it, so adding and removing never allocates. A List is one sentinel
// node; an empty list's sentinel points to itself both ways. A node in no
// list has both links null. Not thread-safe.

#include <cstddef>

template<class T>
class List;

template<class T>
class ListNode
{
public:
    explicit ListNode(T* data = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Data(data) {}
    // An embedded node leaves its list with its owner.
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    // Unlinks the node; a node in no list is left alone, so removing twice
    // is harmless.
    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Next->m_Prev = m_Prev;
        m_Prev->m_Next = m_Next;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    ListNode* GetPrev() const { return m_Prev; }
    ListNode* GetNext() const { return m_Next; }

private:
    friend class List<T>;

    // Links this node just before position (linked, or a sentinel).
    void InsertBefore(ListNode& position)
    {
        m_Next = &position;
        m_Prev = position.m_Prev;
        position.m_Prev->m_Next = this;
        position.m_Prev = this;
    }

    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Data;
};

template<class T>
class ListIterator
{
public:
    explicit ListIterator(ListNode<T>* node = nullptr) : m_Node(node) {}
    ListNode<T>& operator*() const { return *m_Node; }
    ListNode<T>* operator->() const { return m_Node; }
    ListIterator& operator++()
    {
        m_Node = m_Node->GetNext();
        return *this;
    }
    ListIterator& operator--()
    {
        m_Node = m_Node->GetPrev();
        return *this;
    }
    bool operator==(const ListIterator& other) const { return m_Node == other.m_Node; }
    bool operator!=(const ListIterator& other) const { return m_Node != other.m_Node; }
    ListNode<T>* GetNode() const { return m_Node; }

private:
    ListNode<T>* m_Node;
};

template<class T>
class List
{
public:
    typedef ListIterator<T> iterator;

    List() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    iterator begin() { return iterator(m_Root.m_Next); }
    iterator end() { return iterator(&m_Root); }
    bool empty() const { return m_Root.m_Next == &m_Root; }
    ListNode<T>& front() { return *m_Root.m_Next; }
    ListNode<T>& back() { return *m_Root.m_Prev; }

    // Walks the list.
    size_t size() const
    {
        size_t count = 0;
        for (const ListNode<T>* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }

    // Moves the node to the last place, taking it out of any list it is in.
    void push_back(ListNode<T>& node)
    {
        node.RemoveFromList();
        node.InsertBefore(m_Root);
    }

    // Moves the node to just before position; nothing when they are the same.
    void insert(iterator position, ListNode<T>& node)
    {
        if (position.GetNode() == &node)
            return;
        node.RemoveFromList();
        node.InsertBefore(*position.GetNode());
    }

    // Moves every node of other, first to last, to the end of this list.
    void append(List& other)
    {
        if (&other == this || other.empty())
            return;
        ListNode<T>* first = other.m_Root.m_Next;
        ListNode<T>* last = other.m_Root.m_Prev;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
    }

    // Unlinks every node.
    void clear()
    {
        ListNode<T>* node = m_Root.m_Next;
        while (node != &m_Root)
        {
            ListNode<T>* next = node->m_Next;
            node->m_Prev = nullptr;
            node->m_Next = nullptr;
            node = next;
        }
        m_Root.m_Prev = m_Root.m_Next = &m_Root;
    }

    void swap(List& other)
    {
        if (&other == this)
            return;
        ListNode<T>* myFirst = m_Root.m_Next;
        ListNode<T>* myLast = m_Root.m_Prev;
        bool wasEmpty = empty();
        TakeOver(other);
        if (wasEmpty)
            other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
        else
            other.Adopt(myFirst, myLast);
    }

private:
    // Makes this list hold other's nodes and leaves other's sentinel stale.
    void TakeOver(List& other)
    {
        if (other.empty())
            m_Root.m_Prev = m_Root.m_Next = &m_Root;
        else
            Adopt(other.m_Root.m_Next, other.m_Root.m_Prev);
    }

    void Adopt(ListNode<T>* first, ListNode<T>* last)
    {
        m_Root.m_Next = first;
        m_Root.m_Prev = last;
        first->m_Prev = &m_Root;
        last->m_Next = &m_Root;
    }

    ListNode<T> m_Root;
};
