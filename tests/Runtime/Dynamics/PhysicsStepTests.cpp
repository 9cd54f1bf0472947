// The physics step over the real kit: message dispatch from records handed
// to the installed report adapters, the refusal of immediate destruction,
// broken joints, the paused step, pose write-back through the depth buckets,
// interpolation and extrapolation, and the determinism of equal runs.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
using GameObjectTestContext::Deliveries;
using GameObjectTestContext::OnReceive;
using GameObjectTestContext::Received;
using Orrex::GameObject;

// The fields are plain values copied while the message is being handled, so a test can compare the
// whole sequence after the step, when the queued record behind a message is already gone.
struct Delivery
{
    std::string message;
    std::string object;
    int flipped; // -1 for a message without a collision record
    // Value of m_Step at the moment of receipt. StepCounted raises the counter before it steps, so
    // messages of a test's first counted step carry 1.
    int step;
};

bool operator==(const Delivery& a, const Delivery& b)
{
    return a.message == b.message && a.object == b.object && a.flipped == b.flipped && a.step == b.step;
}

// The test framework prints values through this operator, so a failed comparison of two delivery
// lists shows messages and names instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Delivery& d)
{
    return out << d.message << " " << d.object << " flipped " << d.flipped << " step " << d.step;
}

bool IsPhysicsMessage(const std::string& name)
{
    // rfind with a start of 0 can match only at the beginning, which makes it a prefix test. Other
    // messages the recording components receive, such as OnTransformChanged, fail it and stay out
    // of m_Deliveries.
    return name.rfind("OnTrigger", 0) == 0 || name.rfind("OnCollision", 0) == 0 || name == "OnJointBreak";
}

class PhysicsStepTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next line already works through
        // m_Manager.
        PhysicsTest::SetUp();
        // Without gravity, bodies stay where a test puts them unless it gives them a velocity.
        // Tests about falling or resting turn gravity on again themselves.
        m_Manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
        OnReceive() = [this](const Received& received) {
            if (!IsPhysicsMessage(received.message))
                return;
            // The payload's class is checked before its pointer is read as a CollisionRecord.
            // Trigger messages carry a collider and joint breaks a float, and reading either as a
            // record would give garbage.
            const int flipped = received.payload.parameterClassID == kMessageParameterCollision
                                    ? received.payload.GetPointer<CollisionRecord>()->flipped
                                    : -1;
            const Orrex::Component* receiver = static_cast<Orrex::Component*>(received.receiver);
            // The delivery is stored before the test's own handler runs, so the list is complete
            // whatever that handler then does to the objects.
            m_Deliveries.push_back(Delivery{received.message, receiver->GetName(), flipped, m_Step});
            if (m_Handler)
                m_Handler(received);
        };
    }

    void TearDown() override
    {
        // The callback holds a pointer to this fixture. It is dropped before the base tears the
        // world down, so that no message sent during the teardown reaches a fixture that is going
        // away.
        OnReceive() = nullptr;
        PhysicsTest::TearDown();
    }

    // A game object with a stand-in script behaviour that handles every
    // collision message, so that it receives the physics messages.
    GameObject& Listener(const char* name, const Vector3f& position, GameObject* parent = nullptr)
    {
        GameObject& gameObject = NewObject(name, position, parent);
        RecordingComponent& script = RecordingComponent::AddTo(gameObject, ClassID::MonoBehaviour, name);
        // The mask is set after the component was added, so the game object must be told that its
        // combined mask is out of date. Without the dirty call below it could go on treating the
        // script as one that wants no collision messages.
        script.supportedMessages = Orrex::kWantsCollisionStay | Orrex::kWantsCollisionEnterExit;
        gameObject.SetSupportedMessagesDirty();
        return gameObject;
    }

    void StepCounted(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Counted before the step, so that messages sent from inside FixedUpdate already see
            // the new number.
            ++m_Step;
            m_Manager->FixedUpdate();
        }
    }

    std::vector<Delivery> m_Deliveries;
    // Optional extra work for each physics message, run after the delivery is stored. Tests set it
    // to lambdas that refer to their locals, so it must not be called once those are out of scope.
    std::function<void(const Received&)> m_Handler;
    int m_Step = 0;
};

// The pair is built by hand and passed straight to the report. The boxes stand 10 units apart, so
// the later step finds no contact of its own and every delivery comes from this one record.
TEST_F(PhysicsStepTest, ACollisionRecordGoesToSideAThenBForEachEventInOrder)
{
    GameObject& a = Listener("A", Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& b = Listener("B", Vector3f(10.0f, 0.0f, 0.0f));
    Rigidbody& bodyA = AddTo<Rigidbody>(a);
    AddTo<BoxCollider>(a);
    AddTo<BoxCollider>(b);
    PhysicsKitContactPair pair;
    pair.actors[0] = bodyA.GetActor();
    // B has no rigidbody, so its actor is reached through its collider's shape. This is the case
    // in which the record holds a null bodyB and names the side by colliderB instead.
    pair.actors[1] = &static_cast<Collider*>(b.QueryComponent(ClassID::BoxCollider))->GetShape()->getActor();
    pair.isDeletedActor[0] = pair.isDeletedActor[1] = false;
    PhysicsKitContactPoint point = {};
    point.shapes[0] = bodyA.GetActor()->getShapes()[0];
    // A contact point may come without a shape on one side; the record then has to hold a null
    // otherCollider and not follow the pointer.
    point.shapes[1] = nullptr;
    point.point.x = 0.5f;
    point.normal.x = -1.0f;
    pair.points.push_back(point);
    // Two events in one notification make one record. The dispatch splits it again: Enter to both
    // sides first, then Stay to both sides.
    GetDynamicsScene()->getUserContactReport()->onContactNotify(pair, kNotifyOnStartTouch | kNotifyOnTouch);

    ASSERT_EQ(1u, m_Manager->GetCollisionQueue().size());
    // This reference points into the queue, which the step empties, so all checks on the record
    // come before StepCounted.
    const CollisionRecord& record = m_Manager->GetCollisionQueue().front();
    EXPECT_EQ(&bodyA, record.bodyA);
    EXPECT_EQ(nullptr, record.bodyB);
    EXPECT_EQ(b.QueryComponent(ClassID::BoxCollider), record.colliderB);
    ASSERT_EQ(1u, record.points.size());
    EXPECT_EQ(a.QueryComponent(ClassID::BoxCollider), record.points[0].thisCollider);
    EXPECT_EQ(nullptr, record.points[0].otherCollider);
    EXPECT_EQ(-1.0f, record.points[0].normal.x);

    StepCounted();
    // Both sides get the same record; flipped tells them apart, 0 for side A and 1 for side B.
    const std::vector<Delivery> expected = {{"OnCollisionEnter", "A", 0, 1},
                                            {"OnCollisionEnter", "B", 1, 1},
                                            {"OnCollisionStay", "A", 0, 1},
                                            {"OnCollisionStay", "B", 1, 1}};
    EXPECT_EQ(expected, m_Deliveries);
    EXPECT_TRUE(m_Manager->GetCollisionQueue().empty());
}

TEST_F(PhysicsStepTest, ExitEventsSendOnCollisionExitAlone)
{
    GameObject& a = Listener("A", Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& b = Listener("B", Vector3f(10.0f, 0.0f, 0.0f));
    Rigidbody& bodyA = AddTo<Rigidbody>(a);
    Rigidbody& bodyB = AddTo<Rigidbody>(b);
    // The pair has no contact points here, and the exit must be queued and delivered all the same.
    PhysicsKitContactPair pair;
    pair.actors[0] = bodyA.GetActor();
    pair.actors[1] = bodyB.GetActor();
    pair.isDeletedActor[0] = pair.isDeletedActor[1] = false;
    // The two velocities lie on different axes, so the result shows the order of the subtraction
    // as well as its size: A minus B is (1, 0, 0) - (0, 3, 0) = (1, -3, 0).
    bodyA.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    bodyB.SetVelocity(Vector3f(0.0f, 3.0f, 0.0f));
    GetDynamicsScene()->getUserContactReport()->onContactNotify(pair, kNotifyOnEndTouch);
    // Taken by value, because the step below empties the queue.
    const Vector3f relative = m_Manager->GetCollisionQueue().front().relativeVelocity;
    EXPECT_NEAR(1.0f, relative.x, 1e-6f);
    EXPECT_NEAR(-3.0f, relative.y, 1e-6f);
    StepCounted();
    const std::vector<Delivery> expected = {{"OnCollisionExit", "A", 0, 1}, {"OnCollisionExit", "B", 1, 1}};
    EXPECT_EQ(expected, m_Deliveries);
}

// The solver has stopped the box by the time the pair is reported: the
// record keeps the speed the bodies met at.
TEST_F(PhysicsStepTest, AHitReportsTheRelativeVelocityTheBodiesMetWith)
{
    GameObject& ground = Listener("Ground", Vector3f(0.0f, -0.5f, 0.0f));
    // The ground is 1 high and centred at -0.5, so its top lies at y = 0. The box's lower face
    // starts at 0.5 and moves at 5 units per second, so it lands after about 0.1 s, well within
    // the 30 steps allowed below.
    AddTo<BoxCollider>(ground).SetSize(Vector3f(10.0f, 1.0f, 10.0f));
    GameObject& box = Listener("Box", Vector3f(0.0f, 1.0f, 0.0f));
    Rigidbody& body = AddTo<Rigidbody>(box);
    AddTo<BoxCollider>(box);
    body.SetVelocity(Vector3f(0.0f, -5.0f, 0.0f));
    std::vector<Vector3f> seen;
    // The velocity is copied inside the handler because the record does not outlive the dispatch.
    m_Handler = [&](const Received& received) {
        if (received.message == "OnCollisionEnter")
            seen.push_back(received.payload.GetPointer<CollisionRecord>()->relativeVelocity);
    };
    for (int i = 0; i < 30 && seen.empty(); ++i)
        StepCounted();
    // The loop ends after the first step that delivers an Enter, so exactly one message for each
    // side is expected.
    ASSERT_EQ(2u, seen.size()) << "both sides";
    // The sign depends on which of the two objects the kit reports as side A, so only the size is
    // compared.
    EXPECT_NEAR(5.0f, std::fabs(seen[0].y), 1e-3f);
    EXPECT_NEAR(0.0f, body.GetVelocity().y, 0.5f) << "the box has stopped";
    m_Handler = nullptr;
}

TEST_F(PhysicsStepTest, TriggerRecordsGoToTheTriggerFirstThenTheOthersBodyOrItself)
{
    GameObject& trigger = Listener("Trigger", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& triggerBox = AddTo<BoxCollider>(trigger);
    triggerBox.SetIsTrigger(true);
    GameObject& body = Listener("Body", Vector3f(10.0f, 0.0f, 0.0f));
    AddTo<Rigidbody>(body);
    // The child has a collider but neither a body nor a script. Its trigger events must climb to
    // the rigidbody above it, so they are expected on Body and not on BodyChild.
    GameObject& child = NewObject("BodyChild", Vector3f(10.0f, 1.0f, 0.0f), &body);
    BoxCollider& childBox = AddTo<BoxCollider>(child);
    // This collider has no rigidbody at all, so its own object is the receiver.
    GameObject& loose = Listener("Loose", Vector3f(20.0f, 0.0f, 0.0f));
    BoxCollider& looseBox = AddTo<BoxCollider>(loose);
    ASSERT_EQ(body.QueryComponent(ClassID::Rigidbody), childBox.GetAttachedRigidbody());

    struct Case
    {
        int status;
        const char* message;
    };
    // The last row pins down that status 7 is delivered as OnTriggerStay and not dropped.
    const Case cases[] = {{kTriggerOnEnter, "OnTriggerEnter"},
                          {kTriggerOnLeave, "OnTriggerExit"},
                          {kTriggerOnStay, "OnTriggerStay"},
                          {7, "OnTriggerStay"}};
    PhysicsKitTriggerReport& report = *GetDynamicsScene()->getUserTriggerReport();
    for (const Case& c : cases)
    {
        m_Deliveries.clear();
        // Both reports are queued before a single step, so the four deliveries also show that
        // records go out in the order they came in.
        report.onTrigger(*triggerBox.GetShape(), *childBox.GetShape(), c.status);
        report.onTrigger(*triggerBox.GetShape(), *looseBox.GetShape(), c.status);
        StepCounted();
        // Each case steps once, so the expected step is the running counter and not a constant.
        const std::vector<Delivery> expected = {{c.message, "Trigger", -1, m_Step},
                                                {c.message, "Body", -1, m_Step},
                                                {c.message, "Trigger", -1, m_Step},
                                                {c.message, "Loose", -1, m_Step}};
        EXPECT_EQ(expected, m_Deliveries) << "status " << c.status;
    }
    EXPECT_TRUE(m_Manager->GetTriggerQueue().empty());
}

TEST_F(PhysicsStepTest, TheTriggerPayloadIsTheOtherCollider)
{
    GameObject& trigger = Listener("Trigger", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& triggerBox = AddTo<BoxCollider>(trigger);
    GameObject& other = Listener("Other", Vector3f(5.0f, 0.0f, 0.0f));
    BoxCollider& otherBox = AddTo<BoxCollider>(other);
    std::vector<std::pair<std::string, Object*>> payloads;
    m_Handler = [&](const Received& received) {
        // The payload is labelled with the base class Collider although both objects have box
        // colliders, so a handler must not expect the concrete class here.
        EXPECT_EQ(ClassID::Collider, received.payload.parameterClassID);
        payloads.emplace_back(static_cast<Orrex::Component*>(received.receiver)->GetName(),
                              received.payload.GetPointer<Object>());
    };
    GetDynamicsScene()->getUserTriggerReport()->onTrigger(*triggerBox.GetShape(), *otherBox.GetShape(), 1);
    StepCounted();
    ASSERT_EQ(2u, payloads.size());
    // The trigger hears first and is handed the other box; the other object hears second and is
    // handed the trigger's box.
    EXPECT_EQ(&otherBox, payloads[0].second);
    EXPECT_EQ(&triggerBox, payloads[1].second);
}

TEST_F(PhysicsStepTest, ImmediateDestructionIsRefusedInsideHandlersAndTheObjectSurvives)
{
    GameObject& trigger = Listener("Trigger", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& triggerBox = AddTo<BoxCollider>(trigger);
    GameObject& other = Listener("Other", Vector3f(5.0f, 0.0f, 0.0f));
    BoxCollider& otherBox = AddTo<BoxCollider>(other);
    // The ID is kept so that survival can be looked up afterwards without touching an object that
    // might be gone.
    const int otherID = other.GetInstanceID();
    m_Handler = [&](const Received& received) {
        // The trigger is told first, so the attempt to destroy happens while the other object is
        // still waiting for its own message. If the destruction went through, the dispatch would
        // go on to a dead receiver.
        if (static_cast<Orrex::Component*>(received.receiver)->GetGameObjectPtr() == &trigger)
            DestroyObjectImmediateChecked(&other, false);
    };
    LogCapture log;
    GetDynamicsScene()->getUserTriggerReport()->onTrigger(*triggerBox.GetShape(), *otherBox.GetShape(), 1);
    StepCounted();
    EXPECT_EQ(1u, log.CountContaining("Destroying object immediately is not permitted during physics trigger and "
                                      "contact callbacks. You must use Destroy instead."));
    EXPECT_TRUE(Object::InstanceIDExists(otherID));
    EXPECT_EQ(2u, m_Deliveries.size()) << "the other side still hears it";
    // The block has to end with the dispatch, or later immediate destruction outside the callbacks
    // would be refused as well.
    EXPECT_FALSE(Object::IsImmediateDestroyBlocked()) << "lifted after the dispatch";
}

TEST_F(PhysicsStepTest, ABrokenJointOnAnInactiveObjectIsDestroyedWithoutOnJointBreak)
{
    struct Case
    {
        bool active;
        size_t messages;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}})
    {
        m_Deliveries.clear();
        GameObject& holder = Listener("Holder", Vector3f(0.0f, 0.0f, 0.0f));
        // A component stands in for the joint: the records carry only its ID.
        Orrex::Component& joint = GameObjectTestContext::Add(holder, ClassID::BoxCollider);
        // Read now, because the step destroys the component in both cases and only the ID can be
        // checked afterwards.
        const int jointID = joint.GetInstanceID();
        if (!c.active)
            holder.Deactivate(Orrex::kDeactivateByScript);
        // The record goes straight into the queue, so no real joint has to be overloaded. 12.5 is
        // the impulse that must come back unchanged as the message's float.
        m_Manager->GetJointBreakQueue().push_back(JointBreakRecord{12.5f, jointID});
        float impulse = 0.0f;
        // The lambda refers to this iteration's impulse, so it is set anew in every iteration
        // before the step that may call it.
        m_Handler = [&](const Received& received) { impulse = received.payload.GetFloat(); };
        StepCounted();
        ASSERT_EQ(c.messages, m_Deliveries.size()) << "active " << c.active;
        if (c.active)
        {
            EXPECT_EQ("OnJointBreak", m_Deliveries[0].message);
            EXPECT_EQ(12.5f, impulse);
        }
        // Destruction does not depend on anyone hearing the message: the active and the inactive
        // holder both lose the component.
        EXPECT_FALSE(Object::InstanceIDExists(jointID)) << "active " << c.active;
        EXPECT_TRUE(m_Manager->GetJointBreakQueue().empty());
    }
}

TEST_F(PhysicsStepTest, APausedStepMovesNothingAndQueuesNoReports)
{
    m_Manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    GameObject& ground = Listener("Ground", Vector3f(0.0f, -0.5f, 0.0f));
    AddTo<BoxCollider>(ground).SetSize(Vector3f(20.0f, 1.0f, 20.0f));
    // With half a unit of box below its centre, 0.49 puts the lower face at -0.01, just inside the
    // ground. The pair therefore touches from the start, and a paused step that reported contacts
    // would be noticed at once.
    GameObject& box = Listener("Box", Vector3f(0.0f, 0.49f, 0.0f));
    Rigidbody& body = AddTo<Rigidbody>(box);
    AddTo<BoxCollider>(box);
    for (int frame = 0; frame < 100; ++frame)
        m_Manager->SimulatePaused();
    EXPECT_TRUE(m_Manager->GetTriggerQueue().empty());
    EXPECT_TRUE(m_Manager->GetCollisionQueue().empty());
    // A hundred real steps would have pushed the box out of the ground or moved it by gravity, so
    // the near-exact match shows that no pose was integrated.
    EXPECT_FLOAT_EQ(0.49f, body.GetPosition().y);
    EXPECT_TRUE(m_Deliveries.empty());

    // The touching pair reports from the first real step on.
    StepCounted();
    EXPECT_FALSE(m_Deliveries.empty());
}

TEST_F(PhysicsStepTest, AtTimeScaleZeroFramesRunThePausedStepAndNoFixedStep)
{
    m_Manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    GameObject& ground = Listener("Ground", Vector3f(0.0f, -0.5f, 0.0f));
    AddTo<BoxCollider>(ground).SetSize(Vector3f(20.0f, 1.0f, 20.0f));
    GameObject& box = Listener("Box", Vector3f(0.0f, 0.49f, 0.0f));
    Rigidbody& body = AddTo<Rigidbody>(box);
    AddTo<BoxCollider>(box);
    TimeManager& time = GetTimeManager();
    time.ResetTime();
    // A fixed capture rate makes every frame advance by the same amount of time whatever the real
    // speed of the machine.
    time.SetCaptureFramerate(50);
    time.Update();
    // Fixed steps already due are run off while time still flows. Left over, they would be counted
    // in the loop below as steps taken at scale zero.
    while (time.StepFixedTime())
        m_Manager->FixedStep();
    // The touching pair has reported during those steps; its messages are thrown away so that the
    // later check sees the paused frames alone.
    m_Deliveries.clear();
    time.SetTimeScale(0.0f);
    int fixedSteps = 0;
    for (int frame = 0; frame < 100; ++frame)
    {
        // As the player loop runs the physics manager's hooks.
        time.Update();
        if (std::fabs(time.GetTimeScale()) < 1e-6f)
            m_Manager->ZeroTimeScaleStep();
        // BeforeFixedSteps runs once in a frame, and only if at least one fixed step is due.
        // AfterFixedSteps below runs in every frame, with or without steps.
        for (bool first = true; time.StepFixedTime(); first = false, ++fixedSteps)
        {
            if (first)
                m_Manager->BeforeFixedSteps();
            m_Manager->FixedStep();
        }
        m_Manager->AfterFixedSteps();
    }
    // The time manager is shared through GetTimeManager, so the capture rate is switched off again
    // before the checks.
    time.SetCaptureFramerate(0);
    EXPECT_EQ(0, fixedSteps);
    EXPECT_TRUE(m_Deliveries.empty());
    EXPECT_TRUE(m_Manager->GetTriggerQueue().empty());
    EXPECT_TRUE(m_Manager->GetCollisionQueue().empty());
    EXPECT_TRUE(m_Manager->GetJointBreakQueue().empty());
    // The tolerance is wider than in the paused-step test because real steps ran first and may
    // have shifted the overlapping box a little.
    EXPECT_NEAR(0.49f, body.GetPosition().y, 0.01f);
}

TEST_F(PhysicsStepTest, ADepthFilesABodyInItsBucketAndDeepOnesShareTheLast)
{
    struct Case
    {
        int depth;
        int bucket;
        bool logged;
    };
    // Buckets run from 0 to 63. Depth 62 has its own bucket, 63 is the first to log the warning,
    // and 80 is clamped to 63 and logs too.
    const Case cases[] = {{0, 0, false}, {62, 62, false}, {63, 63, true}, {80, 63, true}};
    for (const Case& c : cases)
    {
        // The node lives for one iteration only. The rows for 63 and 80 both expect a size of 1 in
        // the same bucket, so it has to unlink itself when it goes out of scope.
        ListNode<Rigidbody> node;
        LogCapture log;
        m_Manager->AddRigidbodyToDepthBucket(c.depth, node);
        EXPECT_EQ(1u, m_Manager->GetDepthBucket(c.bucket).size()) << "depth " << c.depth;
        EXPECT_EQ(c.logged ? 1u : 0u,
                  log.CountContaining("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might "
                                      "look strange"))
            << "depth " << c.depth;
    }
}

TEST_F(PhysicsStepTest, ABodyIsFiledByItsDepthAndLeavesItsBucketWhenDeactivated)
{
    GameObject& root = NewObject("Root", Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& middle = NewObject("Middle", Vector3f(0.0f, 0.0f, 0.0f), &root);
    GameObject& leaf = NewObject("Leaf", Vector3f(0.0f, 0.0f, 0.0f), &middle);
    Rigidbody& body = AddTo<Rigidbody>(leaf);
    // Depth counts the parents above the object: Root is 0, Middle 1 and Leaf 2. The parents need
    // no body of their own to count.
    EXPECT_EQ(1u, m_Manager->GetDepthBucket(2).size());
    EXPECT_EQ(&body, m_Manager->GetDepthBucket(2).front().GetData());
    leaf.Deactivate(Orrex::kDeactivateByScript);
    EXPECT_TRUE(m_Manager->GetDepthBucket(2).empty());
    EXPECT_FALSE(body.IsInMainScene());
}

TEST_F(PhysicsStepTest, ABodyFallingUnderAFallingBodyEndsWithBothTransformsOnTheirActors)
{
    m_Manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    GameObject& parent = NewObject("Parent", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody& parentBody = AddTo<Rigidbody>(parent);
    BoxCollider& parentBox = AddTo<BoxCollider>(parent);
    GameObject& child = NewObject("Child", Vector3f(3.0f, 12.0f, 0.0f), &parent);
    Rigidbody& childBody = AddTo<Rigidbody>(child);
    AddTo<SphereCollider>(child);
    // Both bodies fall under the same gravity, so the gap between them grows by about 5 units per
    // second, roughly 2 units over 20 steps of 0.02 s.
    childBody.SetVelocity(Vector3f(0.0f, 5.0f, 0.0f));
    // The shapes are remembered before stepping. Had the write-back made a collider rebuild its
    // shape, the addresses compared at the end would differ.
    PhysicsKitShape* const parentShape = parentBox.GetShape();
    PhysicsKitShape* const childShape = static_cast<Collider*>(child.QueryComponent(ClassID::SphereCollider))->GetShape();

    Step(20);
    // Moving the parent's transform carries the child's with it. The child matches its actor only
    // if its pose is written after the parent's, which is the order the depth buckets provide.
    for (Rigidbody* body : {&parentBody, &childBody})
    {
        const Vector3f onTransform = body->GetTransform()->GetPosition();
        const Vector3f onActor = body->GetPosition();
        EXPECT_NEAR(onActor.x, onTransform.x, 1e-4f);
        EXPECT_NEAR(onActor.y, onTransform.y, 1e-4f);
        EXPECT_NEAR(onActor.z, onTransform.z, 1e-4f);
    }
    EXPECT_LT(parentBody.GetPosition().y, 10.0f);
    EXPECT_GT(childBody.GetPosition().y - parentBody.GetPosition().y, 2.5f) << "the child rose against its parent";
    EXPECT_EQ(parentShape, parentBox.GetShape()) << "write-back recreates no shape";
    EXPECT_EQ(childShape, static_cast<Collider*>(child.QueryComponent(ClassID::SphereCollider))->GetShape());
    // After a step the colliders must hear transform changes again, or later moves made by scripts
    // would not reach their shapes.
    EXPECT_TRUE(m_Manager->GetColliderTransformMessages());
}

// The write-back's change message is left out only where the body itself
// would be its one receiver: another receiver on the object still hears every
// write-back, and a matrix cached before the step is not left stale.
TEST_F(PhysicsStepTest, TheWriteBackMessageReachesOtherReceiversAndClearsACachedMatrix)
{
    m_Manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    GameObject& alone = NewObject("Alone", Vector3f(0.0f, 10.0f, 0.0f));
    AddTo<Rigidbody>(alone);
    AddTo<BoxCollider>(alone);
    GameObject& heard = NewObject("Heard", Vector3f(5.0f, 10.0f, 0.0f));
    AddTo<Rigidbody>(heard);
    AddTo<BoxCollider>(heard);
    // This second receiver is what sets the two objects apart: on it the change message has to be
    // sent, while on the other object it may be left out.
    RecordingComponent& renderer = RecordingComponent::AddTo(heard, ClassID::MeshRenderer, "renderer");
    heard.SetSupportedMessagesDirty();
    Transform& aloneTransform = GameObjectTestContext::TransformOf(alone);

    for (int step = 0; step < 3; ++step)
    {
        // The matrix is cached before steps 0 and 2 but not before step 1, so both a filled and an
        // untouched cache go through a write-back.
        const bool cached = step != 1;
        if (cached)
            aloneTransform.GetLocalToWorldMatrix();
        // Cleared for each step, so that the count below is the number of messages from one
        // write-back.
        Deliveries().clear();
        Step(1);
        int heardMasks = 0;
        for (const Received& received : Deliveries())
            if (received.message == "OnTransformChanged" && received.receiver == &renderer)
            {
                ++heardMasks;
                EXPECT_EQ(0x3, received.payload.GetInt());
            }
        EXPECT_EQ(1, heardMasks) << "step " << step;
        const Vector3f matrixPosition = aloneTransform.GetLocalToWorldMatrix().GetPosition();
        // The comparison is exact, because a fresh matrix takes its position from the same stored
        // value.
        EXPECT_EQ(aloneTransform.GetPosition().y, matrixPosition.y) << "step " << step << " cached " << cached;
        // Two stale values of 10 would also agree with each other; this makes sure that the body
        // really fell.
        EXPECT_LT(matrixPosition.y, 10.0f);
    }
}

TEST_F(PhysicsStepTest, ColliderTransformMessagesSwitchEveryColliderClass)
{
    const MessageHandler& handler = GetMessageHandler();
    const int message = kOnTransformChanged.messageID;
    // The switch works on the message table by class, so it affects all colliders at once. It is
    // turned on again below, where the restored callbacks are checked.
    m_Manager->SetColliderTransformMessages(false);
    for (int classID : {ClassID::BoxCollider, ClassID::SphereCollider, ClassID::CapsuleCollider,
                        ClassID::RaycastCollider})
        EXPECT_FALSE(handler.HasMessageCallback(classID, message)) << classID;
    EXPECT_TRUE(handler.HasMessageCallback(ClassID::Rigidbody, message)) << "bodies still hear it";
    m_Manager->SetColliderTransformMessages(true);
    for (int classID : {ClassID::BoxCollider, ClassID::SphereCollider, ClassID::CapsuleCollider,
                        ClassID::RaycastCollider})
        EXPECT_TRUE(handler.HasMessageCallback(classID, message)) << classID;
}

class InterpolationTest : public PhysicsStepTest
{
protected:
    void SetUp() override
    {
        PhysicsStepTest::SetUp();
        m_Manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
        // There is no ground under the box, so its motion is free fall and never disturbed by a
        // contact.
        m_Object = &NewObject("Box", Vector3f(0.0f, 10.0f, 0.0f));
        m_Body = &AddTo<Rigidbody>(*m_Object);
        m_Box = &AddTo<BoxCollider>(*m_Object);
    }

    // Steps at fixed time 1.0, then the frame clock at the given time.
    void StepAndSetFrameTime(double frameTime)
    {
        TimeManager& time = GetTimeManager();
        // Resetting the clock lets one test call this repeatedly: each call starts from the same
        // state and again has fixed steps due on the way to 1.0.
        time.ResetTime();
        time.SetTime(1.0);
        while (time.StepFixedTime())
            m_Manager->FixedUpdate();
        time.SetTime(frameTime);
    }

    Orrex::GameObject* m_Object = nullptr;
    Rigidbody* m_Body = nullptr;
    BoxCollider* m_Box = nullptr;
};

TEST_F(InterpolationTest, TheFactorIsTheFrameTimeSinceTheLastStepClampedToOne)
{
    m_Body->SetInterpolation(1);
    ASSERT_NE(nullptr, m_Body->GetInterpolationNode());
    m_Body->SetVelocity(Vector3f(2.0f, 0.0f, 0.0f));
    struct Case
    {
        double sinceStep;
        float alpha;
    };
    // The factor is the time since the step divided by the 0.02 s step: 0.01 gives 0.5, 0.03 gives
    // 1.5 and is cut to 1, and a frame before the step gives 0.
    const Case cases[] = {{-0.01, 0.0f}, {0.0, 0.0f}, {0.01, 0.5f}, {0.03, 1.0f}};
    for (const Case& c : cases)
    {
        StepAndSetFrameTime(0.0);
        const TimeManager& time = GetTimeManager();
        const double fixed = time.GetFixedTime();
        GetTimeManager().SetTime(fixed + c.sinceStep);
        const InterpolationNode& node = *m_Body->GetInterpolationNode();
        // Both end points are copied before Interpolate, so the expected value is worked out
        // independently of what it writes.
        const Vector3f previous = node.previousPosition;
        const Vector3f current = m_Body->GetPosition();
        // At 2 units per second one step covers 0.04 units. Without real movement every factor
        // would give the same position and the checks would prove nothing.
        ASSERT_GT(current.x - previous.x, 0.01f);
        PhysicsKitShape* const shape = m_Box->GetShape();
        m_Manager->Interpolate();
        const Vector3f expected = Lerp(previous, current, c.alpha);
        const Vector3f onTransform = m_Body->GetTransform()->GetPosition();
        EXPECT_NEAR(expected.x, onTransform.x, 1e-5f) << "since step " << c.sinceStep;
        EXPECT_NEAR(expected.y, onTransform.y, 1e-5f) << "since step " << c.sinceStep;
        EXPECT_EQ(shape, m_Box->GetShape()) << "interpolation recreates no shape";
        // Before the next fixed step the true pose comes back.
        m_Manager->RestoreInterpolatedTransforms();
        EXPECT_NEAR(current.x, m_Body->GetTransform()->GetPosition().x, 1e-6f);
    }
}

TEST_F(InterpolationTest, ExtrapolationRunsOnUnclampedFromTheActorsVelocity)
{
    // With no gravity the velocity stays constant, so the expected position is simply the velocity
    // times the time since the step.
    m_Manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    m_Body->SetInterpolation(2);
    m_Body->SetVelocity(Vector3f(4.0f, 0.0f, 0.0f));
    m_Body->SetAngularVelocity(Vector3f(0.0f, 2.0f, 0.0f));
    StepAndSetFrameTime(0.0);
    const double fixed = GetTimeManager().GetFixedTime();
    GetTimeManager().SetTime(fixed + 0.05);
    const Vector3f position = m_Body->GetPosition();
    const Quaternionf rotation = m_Body->GetRotation();
    m_Manager->Interpolate();
    const Transform& transform = *m_Body->GetTransform();
    EXPECT_NEAR(position.x + 4.0f * 0.05f, transform.GetPosition().x, 1e-4f) << "2.5 steps ahead, not clamped";
    // The spin of 2 radians per second over 0.05 s is a turn of 0.1 radians. It is multiplied from
    // the left because the angular velocity is given about a world axis.
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 2.0f * 0.05f) * rotation;
    const Quaternionf onTransform = transform.GetRotation();
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // ignored.
    EXPECT_NEAR(std::fabs(Dot(turned, onTransform)), 1.0f, 1e-5f);
}

TEST_F(InterpolationTest, SettingThePositionSkipsInterpolationForTheRestOfTheFrame)
{
    m_Body->SetInterpolation(1);
    StepAndSetFrameTime(0.0);
    GetTimeManager().SetTime(GetTimeManager().GetFixedTime() + 0.01);
    // The frame lies halfway between two steps, so without the skip Interpolate would blend the
    // old pose in and undo part of this move.
    m_Body->SetPosition(Vector3f(5.0f, 5.0f, 5.0f));
    const Vector3f before = m_Body->GetTransform()->GetPosition();
    m_Manager->Interpolate();
    const Vector3f after = m_Body->GetTransform()->GetPosition();
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
    // The next fixed step clears the skip.
    m_Manager->FixedUpdate();
    EXPECT_FALSE(m_Body->GetInterpolationNode()->skip);
}

TEST_F(InterpolationTest, OnlyAnInterpolatingBodyInTheMainSceneHasANode)
{
    EXPECT_EQ(nullptr, m_Body->GetInterpolationNode());
    m_Body->SetInterpolation(2);
    EXPECT_NE(nullptr, m_Body->GetInterpolationNode());
    EXPECT_TRUE(m_Body->GetInterpolationNode()->skip) << "a new node skips its first frame";
    m_Object->Deactivate(Orrex::kDeactivateByScript);
    // The node is dropped with deactivation, so it has to be fetched anew and not kept across a
    // change of state.
    EXPECT_EQ(nullptr, m_Body->GetInterpolationNode());
    EXPECT_TRUE(m_Manager->GetInterpolationList().empty());
}

// The fixed pile: 100 unit boxes dropped in a 10 x 10 grid onto the ground.
std::vector<float> DropPile(PhysicsTest& test, PhysicsManager& manager)
{
    (void)test;
    // Objects are created in the same order in every run, since the result of a solver can depend
    // on the order in which bodies and shapes are added.
    Orrex::GameObject& ground = GameObjectTestContext::NewGameObject("Ground");
    GameObjectTestContext::TransformOf(ground).SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
    static_cast<BoxCollider&>(GameObjectTestContext::Add(ground, ClassID::BoxCollider))
        .SetSize(Vector3f(40.0f, 1.0f, 40.0f));
    std::vector<Rigidbody*> bodies;
    // Ten boxes to a layer and ten layers. Box 23, for example, starts at x = 3 * 0.9 = 2.7, y = 1
    // + 2 * 1.2 = 3.4 and z = 2 * 0.3 = 0.6.
    for (int i = 0; i < 100; ++i)
    {
        Orrex::GameObject& box = GameObjectTestContext::NewGameObject("Box");
        // Slightly off a grid and turned, so that the boxes tumble into each other.
        GameObjectTestContext::TransformOf(box).SetPosition(
            Vector3f(float(i % 10) * 0.9f, 1.0f + float(i / 10) * 1.2f, float(i % 7) * 0.3f));
        // The angle grows by 0.1 radians with each box and the axis changes in a cycle of three,
        // so neighbours never start with the same rotation.
        GameObjectTestContext::TransformOf(box).SetRotation(
            AxisAngleToQuaternion(Normalize(Vector3f(1.0f, 2.0f, float(i % 3))), 0.1f * float(i)));
        bodies.push_back(&static_cast<Rigidbody&>(GameObjectTestContext::Add(box, ClassID::Rigidbody)));
        GameObjectTestContext::Add(box, ClassID::BoxCollider);
    }
    for (int step = 0; step < 300; ++step)
        manager.FixedUpdate();
    std::vector<float> poses;
    for (Rigidbody* body : bodies)
    {
        const Transform& transform = *body->GetTransform();
        const Vector3f p = transform.GetPosition();
        const Quaternionf q = transform.GetRotation();
        // Seven floats are stored for each body, with the height at index 1. The search for the
        // lowest box in the caller relies on this layout.
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
}

TEST_F(PhysicsStepTest, EqualRunsOfAFallingPileEndBitForBitEqual)
{
    m_Manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    const std::vector<float> first = DropPile(*this, *m_Manager);
    GameObjectTestContext::ResetWorld();
    // The scene is replaced only when it is empty, so this must follow ResetWorld. A new scene
    // carries over no solver state from the first run.
    m_Manager->RecreateSceneIfEmpty();
    ASSERT_EQ(0, GetDynamicsScene()->getNbActors());
    const std::vector<float> second = DropPile(*this, *m_Manager);
    ASSERT_EQ(first.size(), second.size());
    // Comparing the bytes is stricter than comparing floats: even 0 and -0 count as different. The
    // sizes are checked first, so the read stays within both arrays.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
    float lowest = 1e9f;
    // Starting at 1 and moving on by 7 visits the y value of each body.
    for (size_t i = 1; i < first.size(); i += 7)
        lowest = std::min(lowest, first[i]);
    // A unit box lying flat on the ground has its centre at 0.5. The looser bound allows for small
    // overlaps but catches a box that fell through, so two equally wrong runs do not pass.
    EXPECT_GT(lowest, 0.3f) << "the pile rests on the ground";
}
} // namespace
